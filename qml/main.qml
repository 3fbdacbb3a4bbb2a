import QtQuick 2.15
import QtQuick.Window 2.15
import ConnectionState 1.0

Window {
    id: mainWindow

    readonly property int fixedWidth: 400
    readonly property int fixedHeight: qmlApp.windowHeight()

    width: fixedWidth
    height: fixedHeight
    minimumWidth: fixedWidth
    maximumWidth: fixedWidth
    minimumHeight: fixedHeight
    maximumHeight: fixedHeight
    title: "Brisvane VPN"
    visible: false
    color: "#1d2333"

    function raiseMainWindow() {
        mainWindow.show()
        mainWindow.raise()
    }
    function raiseSettingsWindow() {
        raiseMainWindow()
    }
    function triggerVpnState() {
    }
    function saveUnsavedData() {
    }
    function setCriticalServiceError() {
        serviceErrorText.visible = true
    }

    onClosing: {
        close.accepted = false
        mainWindow.hide()
        qmlApp.scheduleMinimizedMessage()
    }

    Text {
        anchors.centerIn: parent
        color: "white"
        font.pixelSize: 22
        text: mainWindow.title
    }

    Text {
        id: serviceErrorText
        visible: false
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 40
        color: "#ff5a5a"
        text: qsTr("System service is not running!")
    }
}
