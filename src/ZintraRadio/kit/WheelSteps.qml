import QtQuick
import ZintraRadio

// Declared beside a scrolling list, after it: the mouse wheel moves `view` at once, a notch by
// the desktop's wheel lines, and the list rests as soon as the wheel does. Left to itself, Qt
// 6.4's Flickable turns a turn of the wheel into a flick that glides on for a second or more,
// and a click aimed at what the pointer showed lands on whatever has slid under it since: a
// row's card, which plays, in place of its stars. It lies over the list (a handler declared
// inside a list would hang from its content, which leaves the margins to the glide) and takes
// nothing but the wheel.
Item {
    id: steps

    property Flickable view: null
    // A list in a pop-up, which may open over a modal sheet: there Qt 6.4 hands the wheel to
    // no item of the pop-up, so it is taken from the window first.
    property bool inPopup: false

    // Qt's own line of a wheel notch.
    readonly property real line: 24

    anchors.fill: view

    // Moves the view by a turn: eighths of a degree, or a touchpad's pixels.
    function turn(angleDelta, pixelDelta) {
        const view = steps.view
        if (!view)
            return
        view.contentY = KitRules.wheelScrollTarget(
            view.contentY, angleDelta, pixelDelta, Qt.styleHints.wheelScrollLines * steps.line,
            view.originY - view.topMargin, view.originY + view.contentHeight + view.bottomMargin - view.height)
    }

    WheelHandler {
        objectName: "wheelSteps"
        target: null
        enabled: !steps.inPopup
        onWheel: (event) => steps.turn(event.angleDelta.y, event.pixelDelta.y)
    }
    WindowWheelTap {
        anchors.fill: parent
        enabled: steps.inPopup
        onTurned: (angleDelta, pixelDelta) => steps.turn(angleDelta.y, pixelDelta.y)
    }
}
