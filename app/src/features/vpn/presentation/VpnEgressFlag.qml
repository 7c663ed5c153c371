import QtQuick
import Ostrel.Ui

// The flag of the picked egress country.
EsimFlag {
    property var vm: null

    objectName: "vpn-egress-flag"
    width: 30
    height: 22
    radius: 3
    countries: vm && vm.egressCountry !== "" ? [vm.egressCountry] : []
}
