import QtQuick
import QtQuick.Window
import QtQuick.Dialogs
import Ostrel.Ui

// A file dialog at a usable size of its own. Where the desktop has file dialogs, its own shows;
// elsewhere Qt's dialog fills a dialog window of its own, centred over the app's (never squeezed
// into the page). Both start in the Downloads folder (else home); a save dialog's
// button reads Save, and a save over a file of that name asks "Replace …?" first (the desktop's
// own dialogs ask themselves). Qt's dialog stays the active window while it shows, and a close
// of the app closes it too.
//     OstrelFileDialog { id: saver; fileMode: FileDialog.SaveFile; onAccepted: vm.saved(selectedFile) }
//     saver.openWith("report.pdf")
Item {
    id: root

    property alias fileMode: dialog.fileMode
    property alias nameFilters: dialog.nameFilters
    property alias title: frame.title
    readonly property alias selectedFile: dialog.selectedFile
    readonly property alias selectedFiles: dialog.selectedFiles
    // The dialog's own window while it shows (for screenshots and tests).
    readonly property alias frame: frame

    signal accepted()
    signal rejected()

    // While open: the end that a forced update closes it through.
    property QtObject surface: null

    // Opens the dialog in the start folder; a save dialog suggests `suggestedName` there.
    // Under a forced update it stays shut.
    function openWith(suggestedName) {
        root.openAt(OstrelFileDialogs.startFolder, suggestedName ? OstrelFileDialogs.startFile(suggestedName) : "")
    }
    // Opens the dialog in `folder` with `file` picked (none: no pick); false when a forced
    // update keeps it shut.
    function openAt(folder, file) {
        const surface = OstrelFileDialogs.opened(root)
        if (!surface)
            return false
        root.surface = surface
        dialog.currentFolder = folder
        if (file.toString() !== "")
            dialog.selectedFile = file
        if (!OstrelFileDialogs.platformDialogs) {
            const place = OstrelFileDialogs.geometryOver(root.Window.window)
            frame.transientParent = root.Window.window
            frame.x = place.x
            frame.y = place.y
            frame.width = place.width
            frame.height = place.height
            frame.show()
        }
        dialog.open()
        if (!OstrelFileDialogs.platformDialogs) {
            OstrelFileDialogs.fillWindow(frame)
            OstrelFileDialogs.keepActive(frame)
        }
        return true
    }
    // A save over a file that is there asks first; Cancel goes back to the dialog, in the
    // same folder with the same name.
    function deliver() {
        const file = dialog.selectedFile
        const question = dialog.fileMode === FileDialog.SaveFile ? OstrelFileDialogs.replaceQuestion(file) : ""
        if (question === "") {
            root.accepted()
            return
        }
        const folder = dialog.currentFolder
        OstrelDialogs.confirm(root, OstrelFileDialogs.cancelLabel(), OstrelFileDialogs.replaceLabel(),
                              OstrelFileDialogs.replaceBody(file), { title: question, destructive: true },
                              function(replace) {
                                  if (replace)
                                      root.accepted()
                                  else if (!root.openAt(folder, file))
                                      root.rejected()
                              })
    }
    function open() { openWith("") }
    function close() {
        dialog.close()
        frame.close()
        root.ended()
    }
    function ended() {
        if (root.surface)
            root.surface.finish(undefined)
        root.surface = null
    }

    Connections {
        target: root.surface
        function onCloseRequested() { dialog.reject() }
    }

    Window {
        id: frame

        objectName: "ostrelFileDialogWindow"
        width: OstrelFileDialogs.size.width
        height: OstrelFileDialogs.size.height
        minimumWidth: OstrelFileDialogs.minimumSize.width
        minimumHeight: OstrelFileDialogs.minimumSize.height
        // A dialog of the app's window: the desktop keeps it above the app, which takes no
        // input meanwhile.
        flags: Qt.Dialog
        modality: Qt.WindowModal
        // Qt's dialog keeps the platform's standard light palette in either theme of the app, so
        // that names, sizes and dates stay readable; the picked row is an accent tint under
        // dark text (the standard white-on-tint is not readable).
        color: palette.window
        palette.highlight: "#FF4200"
        palette.highlightedText: "#0A0A0A"
        onClosing: if (dialog.visible) dialog.reject()
    }

    FileDialog {
        id: dialog

        objectName: "ostrelFileDialog"
        parentWindow: OstrelFileDialogs.platformDialogs ? root.Window.window : frame
        acceptLabel: fileMode === FileDialog.SaveFile ? OstrelFileDialogs.saveLabel : ""
        onAccepted: {
            frame.close()
            root.ended()
            if (OstrelFileDialogs.delivers(root))
                root.deliver()
        }
        onRejected: {
            frame.close()
            root.ended()
            root.rejected()
        }
    }
}
