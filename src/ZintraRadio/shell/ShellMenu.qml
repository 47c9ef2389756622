import QtQuick
import QtQuick.Controls
import ZintraRadio

// One menu of the menu bar in the dark look, wide enough for its labels and shortcuts. Its
// `entries` (a ShellMenuEntries) are made the first time it is about to show: most starts open
// no menu, and the bar's few dozen entries would otherwise be built before the first frame.
Menu {
    id: menu

    property Component entries: null
    property bool entriesMade: false

    onAboutToShow: {
        if (entriesMade || !entries)
            return
        entriesMade = true
        const made = entries.createObject(menu)
        for (let index = 0; index < made.entries.length; ++index)
            menu.addItem(made.entries[index])
    }

    width: 300
    topPadding: 6
    bottomPadding: 6

    background: Rectangle {
        implicitWidth: 300
        color: Qt.lighter(Theme.night, 1.35)
        border.color: Theme.white(0.12)
        radius: 8
    }
}
