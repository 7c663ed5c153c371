import QtQuick
import Ostrel.Ui

// A country's flag badge inside a line of text.
EsimFlag {
    property string country: ""

    objectName: "vpn-inline-flag"
    width: 18
    height: 13
    radius: 2
    countries: country !== "" ? [country] : []
}
