import QtQuick

// Reserves the bottom edge of tab pages and full-screen pages.
Item {
    implicitWidth: 0
    implicitHeight: 22
    height: 22
}
