import QtQuick
import ZintraRadio

// Five stars: the first `rating` filled in amber. Clicking a star sets it; clicking the star of
// the current rating clears it. `rated` says the new rating.
Item {
    id: stars

    property int rating: 0

    signal rated(int value)

    implicitWidth: 5 * MusicTheme.starWidth + 4
    implicitHeight: 18
    Accessible.role: Accessible.Slider
    //% "Rating"
    Accessible.name: qsTrId("music.rating")
    Accessible.description: String(rating)

    // One text for the five (a list shows a row of them on every track): the letter spacing puts
    // each glyph in the middle of its own star's place, a pixel apart.
    Text {
        objectName: "starGlyphs"
        x: (MusicTheme.starWidth - MusicViewRules.starAdvance) / 2
        height: stars.height
        verticalAlignment: Text.AlignVCenter
        text: MusicViewRules.stars(stars.rating, Theme.amber, Theme.white(0.4))
        textFormat: Text.StyledText
        font.family: MusicViewRules.starFamily
        font.pixelSize: MusicViewRules.starPixelSize
        font.letterSpacing: MusicTheme.starWidth + 1 - MusicViewRules.starAdvance
    }
    // A mouse area, not a tap handler: the click must not also reach the row beneath.
    MouseArea {
        objectName: "starArea"
        anchors.fill: parent
        onClicked: (mouse) => {
            const star = Math.min(5, Math.max(1, Math.floor(mouse.x / (MusicTheme.starWidth + 1)) + 1))
            stars.rated(MusicViewRules.ratingAfterClick(star, stars.rating))
        }
    }
}
