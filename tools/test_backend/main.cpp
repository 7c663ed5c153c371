/*
 * Starts the test backend from the command line: it checks the options, fills the store if asked,
 * opens the API port and the call port, prints both and runs the event loop. Bad option values end
 * with code 2, a port that cannot be opened with code 1.
 */
#include "backend_server.h"
#include "routes.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("ostrel_test_backend");

    QCommandLineParser parser;
    parser.setApplicationDescription("The Ostrel API on 127.0.0.1 with in-memory state, for tests and local runs.");
    parser.addHelpOption();
    const QCommandLineOption portOption("port", "Port to listen on; 0 takes a free one.", "N", "0");
    const QCommandLineOption demoOption("demo", "Load demo data: a signed-in demo user, every feature on.");
    const QCommandLineOption relayOption("p2p-relay", "The relay that device rosters name, as URL,DEVICE-ID.", "relay");
    parser.addOption(portOption);
    parser.addOption(demoOption);
    parser.addOption(relayOption);
    // Ends the process itself on --help or an unknown option.
    parser.process(app);
    if (parser.isSet(relayOption)) {
        const QStringList relay = parser.value(relayOption).split(QLatin1Char(','));
        // Exactly two non-empty parts are accepted, so a URL containing a comma is refused.
        if (relay.size() != 2 || relay[0].isEmpty() || relay[1].isEmpty()) {
            std::fprintf(stderr, "ostrel_test_backend: --p2p-relay takes URL,DEVICE-ID\n");
            return 2;
        }
        ostrel::backend::setP2pRelay(relay[0].toStdString(), relay[1].toStdString());
    }

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    // Checked while still a uint: cast to quint16, 65536 would turn into 0 and silently ask for a
    // free port.
    if (!ok || port > 65535) {
        std::fprintf(stderr, "ostrel_test_backend: --port takes a number from 0 to 65535\n");
        return 2;
    }

    ostrel::backend::BackendServer server;
    // Loaded before listening, so the first request already finds the demo data.
    if (parser.isSet(demoOption))
        ostrel::backend::loadDemoData(server.store());
    const quint16 bound = server.listen(static_cast<quint16>(port));
    if (bound == 0) {
        std::fprintf(stderr, "ostrel_test_backend: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    const quint16 callBound = server.listenCall(0);
    if (callBound == 0) {
        std::fprintf(stderr, "ostrel_test_backend: cannot listen for the call server on 127.0.0.1\n");
        return 1;
    }
    // Tests and scripts/run wait for this line: keep it first and exact.
    std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>(bound));
    std::printf("call server listening on 127.0.0.1:%u\n", static_cast<unsigned>(callBound));
    if (parser.isSet(demoOption))
        std::printf("%s\n", ostrel::backend::demoVaultLine().c_str());
    // Piped output is buffered, and exec() blocks; without the flush a waiting script would not
    // see the lines.
    std::fflush(stdout);
    return app.exec();
}
