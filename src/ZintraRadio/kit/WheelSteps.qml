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

    // Qt's own line of a wheel notch.
    readonly property real line: 24

    anchors.fill: view

    WheelHandler {
        objectName: "wheelSteps"
        target: null
        onWheel: (event) => {
            const view = steps.view
            if (!view)
                return
            view.contentY = KitRules.wheelScrollTarget(
                view.contentY, event.angleDelta.y, event.pixelDelta.y, Qt.styleHints.wheelScrollLines * steps.line,
                view.originY - view.topMargin, view.originY + view.contentHeight + view.bottomMargin - view.height)
        }
    }
}
