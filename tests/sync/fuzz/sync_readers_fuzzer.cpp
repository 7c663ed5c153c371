// Feeds outside text to the engine configuration editor and the inbox index reader: whatever
// the file holds, editing either fails cleanly or yields a document that reads back.
#include "inbox_index.h"
#include "xml_tree.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    using namespace ostrel::sync;
    try {
        XmlDocument doc = XmlDocument::parse(bytes);
        XmlNode &root = doc.root();
        XmlNode &gui = root.child(QStringLiteral("gui"));
        gui.setAttribute(QStringLiteral("tls"), QStringLiteral("false"));
        gui.setChildText(QStringLiteral("apikey"), QStringLiteral("key & <value>"));
        root.child(QStringLiteral("options")).setChildList(QStringLiteral("listenAddress"), {QStringLiteral("tcp://127.0.0.1:0"), QString()});
        const QByteArray written = doc.serialize();
        XmlDocument again = XmlDocument::parse(written);
        if (again.root().child(QStringLiteral("gui")).child(QStringLiteral("apikey")).innerText()
            != QStringLiteral("key & <value>"))
            __builtin_trap();
    } catch (const std::runtime_error &) {
        // refused input
    }
    if (const auto items = readInboxIndex(bytes)) {
        const auto back = readInboxIndex(writeInboxIndex(*items));
        if (!back || back->size() != items->size())
            __builtin_trap();
    }
    return 0;
}
