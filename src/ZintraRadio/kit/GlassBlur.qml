import QtQuick
import Qt5Compat.GraphicalEffects

// The blurred part of a glass (GlassBackdrop): `region` of `backdrop`, blurred by `blurRadius`,
// inside rounded corners. A file of its own, loaded by address when a glass first shows, so
// that the effects module is loaded then and not with every view that might hold a glass.
Item {
    id: blur

    property Item backdrop: null
    property rect region
    property real blurRadius: 40
    property real cornerRadius: 0

    layer.enabled: true
    layer.effect: OpacityMask {
        maskSource: Rectangle {
            width: blur.width
            height: blur.height
            radius: blur.cornerRadius
        }
    }
    ShaderEffectSource {
        id: behind
        anchors.fill: parent
        visible: false
        sourceItem: blur.backdrop
        sourceRect: blur.region
        live: true
    }
    FastBlur {
        anchors.fill: parent
        source: behind
        radius: blur.blurRadius
    }
}
