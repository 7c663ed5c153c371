// Golden payloads of every command's answers, idle and with a (fake) core running.
#include "engine_fixture.h"

#include <pthread.h>

#include <set>

#include "telemetry.h"

namespace ostrel::svc::testing {
namespace {

// One request and the exact text expected back. Answers are compared as strings, so the order of
// their keys is checked as well as the values.
struct Golden {
  std::string request;
  std::string response;
};

void expectGoldens(EngineFixture& f, const std::vector<Golden>& goldens,
                   const std::function<std::string(const std::string&)>& call) {
  (void)f;
  // The requests run in order against one engine, so each sees the state left by those before it.
  // A mismatch is reported with its request and the rest still run.
  for (const auto& g : goldens) EXPECT_EQ(call(g.request), g.response) << g.request;
}

using DispatchGoldens = EngineFixture;

// Covers the answers that need no running core, and shows which check comes first. A bad probe URL
// or bad speed limits are refused as invalid even though nothing is connected; well-formed
// requests get as far as "not connected".
TEST_F(DispatchGoldens, WithoutACore) {
  // The tail of an answer, starting at the comma after the id: {"id":"7" followed by this makes
  // the complete object.
  const std::string notConnected = R"(,"ok":false,"error":{"code":"vpn.internal","message":"not connected"}})";
  // The order matters. Status says "started" until the connects numbered 14 to 17 are refused;
  // after them health carries the last error code and status turns to "error" with "stopped". An
  // id that is not a string, such as 5, is answered with an empty id, and command names are
  // case-sensitive, so "Version" is unknown.
  const std::vector<Golden> goldens = {
      {R"({"id":"1","cmd":"version"})",
       R"({"id":"1","ok":true,"data":{"capabilities":["reload","ready","probe","stats","connections","speedlimits"],"maxFrameBytes":524288,"protocolVersion":3,"serviceVersion":"dev"}})"},
      {R"({"id":"2","cmd":"version","params":{"x":1}})",
       R"({"id":"2","ok":true,"data":{"capabilities":["reload","ready","probe","stats","connections","speedlimits"],"maxFrameBytes":524288,"protocolVersion":3,"serviceVersion":"dev"}})"},
      {R"([1,2])", R"({"id":"","ok":false,"error":{"code":"vpn.internal","message":"bad request"}})"},
      {R"({"id":5,"cmd":"version"})", R"({"id":"","ok":false,"error":{"code":"vpn.internal","message":"bad request"}})"},
      {"not json", R"({"id":"","ok":false,"error":{"code":"vpn.internal","message":"bad request"}})"},
      {R"({"id":"3","cmd":"Version"})", R"({"id":"3","ok":false,"error":{"code":"vpn.internal","message":"unknown command"}})"},
      {R"({"cmd":"nope"})", R"({"id":"","ok":false,"error":{"code":"vpn.internal","message":"unknown command"}})"},
      // No session yet: the service says it started afresh.
      {R"({"id":"4","cmd":"status"})", R"({"id":"4","ok":true,"data":{"state":"idle","noSessionReason":"started"}})"},
      {R"({"id":"5","cmd":"health"})",
       R"({"id":"5","ok":true,"data":{"mihomoRunning":false,"wintunPresent":true,"uptimeSec":0}})"},
      {R"({"id":"6","cmd":"disconnect"})", R"({"id":"6","ok":true,"data":{}})"},
      // A disconnect that finds nothing to stop ends no session: the service is still afresh.
      {R"({"id":"6s","cmd":"status"})", R"({"id":"6s","ok":true,"data":{"state":"idle","noSessionReason":"started"}})"},
      {R"({"id":"7","cmd":"ready"})", R"({"id":"7")" + notConnected},
      {R"({"id":"8","cmd":"stats"})", R"({"id":"8")" + notConnected},
      {R"({"id":"9","cmd":"connections"})", R"({"id":"9")" + notConnected},
      {R"({"id":"10","cmd":"probe","params":{"url":"https://example.com/generate_204","timeoutMs":3000}})",
       R"({"id":"10")" + notConnected},
      {R"({"id":"11","cmd":"probe","params":{"url":"ftp://example.com/","timeoutMs":3000}})",
       R"({"id":"11","ok":false,"error":{"code":"vpn.config.invalid","message":"bad probe url"}})"},
      {R"({"id":"12","cmd":"probe"})",
       R"({"id":"12","ok":false,"error":{"code":"vpn.config.invalid","message":"bad probe params"}})"},
      {R"({"id":"13","cmd":"probe","params":{"url":"http://a/","timeoutMs":"50"}})",
       R"({"id":"13","ok":false,"error":{"code":"vpn.config.invalid","message":"bad probe params"}})"},
      {R"({"id":"14","cmd":"connect"})",
       R"({"id":"14","ok":false,"error":{"code":"vpn.config.invalid","message":"bad connect params"}})"},
      {R"({"id":"15","cmd":"connect","params":{"configYaml":"{}","sessionId":"s"}})",
       R"({"id":"15","ok":false,"error":{"code":"vpn.protocol.mismatch","message":"The Ostrel app is out of date — update Ostrel"}})"},
      {R"({"id":"16","cmd":"connect","params":{"configYaml":"{}","sessionId":"s","protocolVersion":"3"}})",
       R"({"id":"16","ok":false,"error":{"code":"vpn.config.invalid","message":"bad connect params"}})"},
      {R"({"id":"17","cmd":"connect","params":{"configYaml":"{\"allow-lan\":true}","sessionId":"s","protocolVersion":3}})",
       R"({"id":"17","ok":false,"error":{"code":"vpn.config.invalid","message":"invalid mihomo config: allow-lan"}})"},
      {R"({"id":"18","cmd":"reload","params":{"configYaml":"{}"}})", R"({"id":"18")" + notConnected},
      {R"({"id":"19","cmd":"reload","params":[]})",
       R"({"id":"19","ok":false,"error":{"code":"vpn.config.invalid","message":"bad reload params"}})"},
      {R"({"id":"20","cmd":"speedlimits","params":{"payload":{"limits":{}}}})", R"({"id":"20")" + notConnected},
      {R"({"id":"21","cmd":"speedlimits","params":{"payload":[1]}})",
       R"({"id":"21","ok":false,"error":{"code":"vpn.config.invalid","message":"bad speed limits"}})"},
      {R"({"id":"22","cmd":"speedlimits"})",
       R"({"id":"22","ok":false,"error":{"code":"vpn.config.invalid","message":"bad speed limits"}})"},
      // The failed connect above leaves its code behind.
      {R"({"id":"23","cmd":"health"})",
       R"({"id":"23","ok":true,"data":{"mihomoRunning":false,"wintunPresent":true,"uptimeSec":0,"lastErrorCode":"vpn.config.invalid"}})"},
      {R"({"id":"24","cmd":"status"})", R"({"id":"24","ok":true,"data":{"state":"error","noSessionReason":"stopped"}})"},
  };
  expectGoldens(*this, goldens, [this](const std::string& r) { return call(r); });
  // All four connects were turned away before a core was launched.
  EXPECT_TRUE(launcher.starts.empty());
}

TEST_F(DispatchGoldens, WithACore) {
  connect();
  // Two log lines go in, but health gives back just the one at warning level.
  launcher.last()->output("time=x level=info msg=\"started\"\nlevel=warning msg=\"dns slow\"\n");
  // Uptime follows this steady clock, hence uptimeSec 5 below, while sinceEpoch stays at the
  // moment of connecting.
  steadyNow += std::chrono::seconds(5);
  // Each entry bends the format in its own way. The first has spaces round its id, a numeric port
  // and a "type" that the reply drops; the second has null chains, which become an empty list; the
  // third has almost nothing, so its numbers become 0, its texts empty and its missing port
  // "<nil>".
  controller.setConnections(200, R"({"uploadTotal":10,"downloadTotal":20,"connections":[
    {"id":" c1 ","upload":1,"download":2,"start":"2024-05-01T10:00:00.5+02:00","chains":["node","PROXY"],
     "rule":"Match","rulePayload":"","metadata":{"host":"example.com","destinationIP":"93.184.216.34","destinationPort":443,"network":"tcp","type":"HTTPS"}},
    {"id":"c2","upload":3,"download":4,"start":"2024-05-01T10:00:01Z","chains":null,"rule":"DOMAIN","rulePayload":"x",
     "metadata":{"host":"","destinationIP":"1.1.1.1","destinationPort":"53","network":"udp"}},
    {"id":"c3","metadata":{}}]})");
  // The refused reload "rx" and the outdated connect "cv" stand before status "s2" to show that
  // neither ends the running session. The disconnect comes last but one, because the status after
  // it must find the session gone.
  const std::vector<Golden> goldens = {
      {R"({"id":"s","cmd":"status"})",
       R"({"id":"s","ok":true,"data":{"state":"connected","sessionId":"sess-1","sinceEpoch":1700000000}})"},
      {R"({"id":"h","cmd":"health"})",
       R"({"id":"h","ok":true,"data":{"mihomoRunning":true,"wintunPresent":true,"uptimeSec":5,"mihomoLog":["level=warning msg=\"dns slow\""]}})"},
      {R"({"id":"r","cmd":"ready"})", R"({"id":"r","ok":true,"data":{"ready":true}})"},
      {R"({"id":"p","cmd":"probe","params":{"url":"http://127.0.0.1:1/generate_204","timeoutMs":50}})",
       R"({"id":"p","ok":true,"data":{"status":200}})"},
      {R"({"id":"st","cmd":"stats"})",
       R"({"id":"st","ok":true,"data":{"uploadTotal":10,"downloadTotal":20,"upBps":0,"downBps":0}})"},
      {R"({"id":"cn","cmd":"connections"})",
       R"({"id":"cn","ok":true,"data":{"uploadTotal":10,"downloadTotal":20,"connections":[)"
       R"({"id":"c1","upload":1,"download":2,"start":"2024-05-01T10:00:00.5+02:00","chains":["node","PROXY"],"rule":"Match","rulePayload":"","metadata":{"host":"example.com","destinationIP":"93.184.216.34","destinationPort":"443","network":"tcp"}},)"
       R"({"id":"c2","upload":3,"download":4,"start":"2024-05-01T10:00:01Z","chains":[],"rule":"DOMAIN","rulePayload":"x","metadata":{"host":"","destinationIP":"1.1.1.1","destinationPort":"53","network":"udp"}},)"
       R"({"id":"c3","upload":0,"download":0,"start":"","chains":[],"rule":"","rulePayload":"","metadata":{"host":"","destinationIP":"","destinationPort":"<nil>","network":""}}]}})"},
      {R"({"id":"sl","cmd":"speedlimits","params":{"payload":{"limits":{"YouTube":{"up":0,"down":65536}}}}})",
       R"({"id":"sl","ok":true,"data":{"result":"OK apps=1 closed=0"}})"},
      {R"({"id":"rl","cmd":"reload","params":{"configYaml":"{\"mode\":\"rule\"}"}})", R"({"id":"rl","ok":true,"data":{}})"},
      {R"({"id":"rx","cmd":"reload","params":{"configYaml":"[]"}})",
       R"({"id":"rx","ok":false,"error":{"code":"vpn.config.invalid","message":"invalid mihomo config"}})"},
      {R"({"id":"cv","cmd":"connect","params":{"configYaml":"{}","sessionId":"s","protocolVersion":2}})",
       R"({"id":"cv","ok":false,"error":{"code":"vpn.protocol.mismatch","message":"The Ostrel app is out of date — update Ostrel"}})"},
      {R"({"id":"s2","cmd":"status"})",
       R"({"id":"s2","ok":true,"data":{"state":"connected","sessionId":"sess-1","sinceEpoch":1700000000}})"},
      {R"({"id":"d","cmd":"disconnect"})", R"({"id":"d","ok":true,"data":{}})"},
      // A client's disconnect ended the session.
      {R"({"id":"s3","cmd":"status"})", R"({"id":"s3","ok":true,"data":{"state":"idle","noSessionReason":"stopped"}})"},
  };
  expectGoldens(*this, goldens, [this](const std::string& r) { return call(r); });
  // Still the one launch made by connect(): neither the accepted reload nor the refused connect
  // started another core.
  EXPECT_EQ(launcher.starts.size(), 1u);
}

// Shows how failures of the core's controller are told apart. For ready and probe a failing core
// is a normal answer (ready false, status 0 or the HTTP status), while the other commands turn it
// into an error.
TEST_F(DispatchGoldens, ControllerFailures) {
  connect();
  // arrange changes the fake controller just before the request is sent. Nothing is reset between
  // cases, so a case must set whatever answer it depends on.
  struct Case {
    std::function<void()> arrange;
    std::string request;
    std::string response;
  };
  // No answer or a status other than 200 makes the connections "unavailable"; a 200 whose body
  // does not fit makes them "unreadable". Speed limits need both status 200 and an "OK" text: 200
  // with an empty body fails, and so does 500 with "OK". Two answers use the raw string delimiter
  // j because their text contains )" which would end a plain R"( literal early.
  const std::vector<Case> cases = {
      {[&] { controller.versionAnswer = {true, 503, ""}; }, R"({"id":"1","cmd":"ready"})",
       R"({"id":"1","ok":true,"data":{"ready":false}})"},
      {[&] { controller.versionAnswer = {}; }, R"({"id":"2","cmd":"ready"})", R"({"id":"2","ok":true,"data":{"ready":false}})"},
      {[&] { controller.probeAnswer = {}; }, R"({"id":"3","cmd":"probe","params":{"url":"https://a.b/","timeoutMs":1}})",
       R"({"id":"3","ok":true,"data":{"status":0}})"},
      {[&] { controller.probeAnswer = {true, 408, "{}"}; },
       R"({"id":"4","cmd":"probe","params":{"url":"HTTPS://a.b/","timeoutMs":1}})", R"({"id":"4","ok":true,"data":{"status":408}})"},
      {[&] { controller.setConnections(500, "{}"); }, R"({"id":"5","cmd":"connections"})",
       R"({"id":"5","ok":false,"error":{"code":"vpn.internal","message":"mihomo connections unavailable"}})"},
      {[&] { controller.connectionsAnswer = {}; }, R"({"id":"6","cmd":"stats"})",
       R"({"id":"6","ok":false,"error":{"code":"vpn.internal","message":"mihomo connections unavailable"}})"},
      {[&] { controller.setConnections(200, R"({"uploadTotal":"1"})"); }, R"({"id":"7","cmd":"stats"})",
       R"({"id":"7","ok":false,"error":{"code":"vpn.internal","message":"mihomo connections unreadable"}})"},
      {[&] { controller.setConnections(200, "<html>"); }, R"({"id":"8","cmd":"connections"})",
       R"({"id":"8","ok":false,"error":{"code":"vpn.internal","message":"mihomo connections unreadable"}})"},
      {[&] { controller.putAnswer = {true, 400, "no"}; }, R"({"id":"9","cmd":"speedlimits","params":{"payload":{}}})",
       R"({"id":"9","ok":false,"error":{"code":"vpn.config.invalid","message":"mihomo refused the speed limits"}})"},
      {[&] { controller.putAnswer = {true, 404, ""}; }, R"({"id":"10","cmd":"speedlimits","params":{"payload":{}}})",
       R"({"id":"10","ok":false,"error":{"code":"vpn.internal","message":"mihomo has no speed limits — reinstall Ostrel"}})"},
      {[&] { controller.putAnswer = {true, 200, ""}; }, R"({"id":"11","cmd":"speedlimits","params":{"payload":{}}})",
       R"j({"id":"11","ok":false,"error":{"code":"vpn.internal","message":"mihomo speed limits failed (HTTP 200)"}})j"},
      {[&] { controller.putAnswer = {true, 500, "OK"}; }, R"({"id":"12","cmd":"speedlimits","params":{"payload":{}}})",
       R"j({"id":"12","ok":false,"error":{"code":"vpn.internal","message":"mihomo speed limits failed (HTTP 500)"}})j"},
      {[&] { controller.putAnswer = {}; }, R"({"id":"13","cmd":"speedlimits","params":{"payload":{}}})",
       R"({"id":"13","ok":false,"error":{"code":"vpn.internal","message":"mihomo speed limits unavailable"}})"},
      {[&] { controller.putAnswer = {true, 200, "  OK apps=2 closed=5 \r\n"}; },
       R"({"id":"14","cmd":"speedlimits","params":{"payload":{}}})", R"({"id":"14","ok":true,"data":{"result":"OK apps=2 closed=5"}})"},
      {[&] { controller.callOk = false; }, R"({"id":"15","cmd":"reload","params":{"configYaml":"{}"}})",
       R"({"id":"15","ok":false,"error":{"code":"vpn.internal","message":"mihomo reload failed"}})"},
  };
  for (const auto& c : cases) {
    // Has to run here and not while the table is built, or the last setting of each answer would
    // apply to all the cases.
    c.arrange();
    EXPECT_EQ(call(c.request), c.response) << c.request;
  }
}

// A command that names its session acts only on that session's tunnel; naming none keeps
// the older clients' meaning (whatever tunnel runs).
TEST_F(DispatchGoldens, CommandsNamingAnotherSessionAreRefusedAndLeaveTheTunnel) {
  connect();
  controller.setConnections(200, R"({"uploadTotal":10,"downloadTotal":20,"connections":[]})");
  // Discards the calls made while connecting, so that the emptiness check further down speaks of
  // the refused commands alone.
  controller.takeCalls();
  const std::string otherSession =
      R"(,"ok":false,"error":{"code":"vpn.session.mismatch","message":"the tunnel of this session is not running"}})";
  // A session id of the wrong type, as in request 6, is a fault in the parameters and not a
  // mismatch, so it gets the error of bad params.
  const std::vector<Golden> refused = {
      {R"({"id":"1","cmd":"reload","params":{"configYaml":"{\"mode\":\"global\"}","sessionId":"sess-2"}})",
       R"({"id":"1")" + otherSession},
      {R"({"id":"2","cmd":"speedlimits","params":{"payload":{"limits":{}},"sessionId":"sess-2"}})",
       R"({"id":"2")" + otherSession},
      {R"({"id":"3","cmd":"connections","params":{"sessionId":"sess-2"}})", R"({"id":"3")" + otherSession},
      {R"({"id":"4","cmd":"stats","params":{"sessionId":"sess-2"}})", R"({"id":"4")" + otherSession},
      {R"({"id":"5","cmd":"disconnect","params":{"sessionId":"sess-2"}})", R"({"id":"5")" + otherSession},
      {R"({"id":"6","cmd":"reload","params":{"configYaml":"{}","sessionId":7}})",
       R"({"id":"6","ok":false,"error":{"code":"vpn.config.invalid","message":"bad reload params"}})"},
  };
  expectGoldens(*this, refused, [this](const std::string& r) { return call(r); });
  // The refusal comes before any traffic to the core: not even the reading commands, connections
  // and stats, asked it anything.
  EXPECT_TRUE(controller.takeCalls().empty());
  EXPECT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(call(R"({"id":"s","cmd":"status"})"),
            R"({"id":"s","ok":true,"data":{"state":"connected","sessionId":"sess-1","sinceEpoch":1700000000}})");
  // Request 1 carried a config with mode "global". The staged file still holds "rule", so the
  // refused reload did not overwrite it either.
  EXPECT_NE(readFile(engine.stagedConfigPath()).find("\"mode\":\"rule\""), std::string::npos);

  // The same commands with the running session's own id go through. Request 11 repeats the
  // disconnect after the session has ended and still succeeds, so a client may safely send it
  // twice.
  const std::vector<Golden> own = {
      {R"({"id":"7","cmd":"connections","params":{"sessionId":"sess-1"}})",
       R"({"id":"7","ok":true,"data":{"uploadTotal":10,"downloadTotal":20,"connections":[]}})"},
      {R"({"id":"8","cmd":"reload","params":{"configYaml":"{}","sessionId":"sess-1"}})", R"({"id":"8","ok":true,"data":{}})"},
      {R"({"id":"9","cmd":"disconnect","params":{"sessionId":"sess-1"}})", R"({"id":"9","ok":true,"data":{}})"},
      {R"({"id":"10","cmd":"status"})", R"({"id":"10","ok":true,"data":{"state":"idle","noSessionReason":"stopped"}})"},
      // Nothing runs: a session's disconnect has nothing left to stop.
      {R"({"id":"11","cmd":"disconnect","params":{"sessionId":"sess-1"}})", R"({"id":"11","ok":true,"data":{}})"},
  };
  expectGoldens(*this, own, [this](const std::string& r) { return call(r); });
}

TEST_F(DispatchGoldens, ProbeAsksTheCoreWithTheClampedTimeout) {
  connect();
  // Drops the calls made while connecting; otherwise the count of two and the indexes below would
  // be off.
  controller.takeCalls();
  call(R"({"id":"p","cmd":"probe","params":{"url":"http://127.0.0.1:8/generate_204?a=b c","timeoutMs":50}})");
  call(R"({"id":"p","cmd":"probe","params":{"url":"http://h/","timeoutMs":99999}})");
  const auto calls = controller.takeCalls();
  ASSERT_EQ(calls.size(), 2u);
  // The timeout of 50 ms is raised to 100 and the 99999 of the second probe is lowered to 10000.
  // The URL is escaped as a query value, so its own '?', '&' or '=' cannot be taken for part of
  // the outer query; a space becomes '+'.
  EXPECT_EQ(calls[0].path, "/proxies/PROXY/delay?timeout=100&url=http%3A%2F%2F127.0.0.1%3A8%2Fgenerate_204%3Fa%3Db+c");
  // The HTTP call waits one second longer than the core was told to (100 + 1000 ms), which leaves
  // the core time to report its own timeout.
  EXPECT_EQ(calls[0].timeout, std::chrono::milliseconds(1100));
  EXPECT_EQ(calls[1].path, "/proxies/PROXY/delay?timeout=10000&url=http%3A%2F%2Fh%2F");
  EXPECT_EQ(calls[1].timeout, std::chrono::milliseconds(11000));
}

TEST(ServiceProbeUrl, AcceptsHttpAndHttpsWithAHost) {
  // The scheme is matched without regard to case, and user info, port, query, fragment and a
  // bracketed IPv6 host are all accepted.
  for (const char* ok : {"http://a", "HTTPS://example.com/generate_204", "http://u:p@h:80/x?y#z", "http://[::1]:8/"}) {
    EXPECT_TRUE(probeUrlAcceptable(ok)) << ok;
  }
  // Among these are a single slash, a port without a host, a space inside the host and a port that
  // is not a number. The last has nothing wrong but its length: 7 + 250 = 257 characters. It is
  // put together at run time, which is why the list holds std::string.
  for (std::string bad : {std::string(""), std::string("ftp://a/"), std::string("http:/a"), std::string("http://"),
                          std::string("http://:80/"), std::string("http://a b/"), std::string("mailto:x@y"),
                          std::string("http://h:8x/"), "http://" + std::string(250, 'a')}) {
    EXPECT_FALSE(probeUrlAcceptable(bad)) << bad;
  }
}

TEST_F(DispatchGoldens, AFaultInsideACommandIsAnsweredAndLogged) {
  connect();
  // Makes the fake controller throw on its next GET, so the exception rises from inside the ready
  // command.
  controller.throwOnGet = true;
  ::testing::internal::CaptureStderr();
  // The client gets its id back with a general message, while the name of the failing command goes
  // to the log on stderr.
  EXPECT_EQ(call(R"({"id":"x","cmd":"ready"})"),
            R"({"id":"x","ok":false,"error":{"code":"vpn.internal","message":"internal error"}})");
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("dispatch: panic in ready"), std::string::npos) << log;
  // Switched off again, or the next request would hit the same exception and never get to the
  // number it is meant to test.
  controller.throwOnGet = false;
  // An overflowing number in the core's answer is unreadable, not a fault.
  controller.setConnections(200, R"({"connections":[{"metadata":{"destinationPort":1e400}}]})");
  // A double ends near 1.8e308, so 1e400 cannot be held and the parser rejects the whole body.
  EXPECT_EQ(call(R"({"id":"y","cmd":"connections"})"),
            R"({"id":"y","ok":false,"error":{"code":"vpn.internal","message":"mihomo connections unreadable"}})");
}

TEST_F(DispatchGoldens, PortsGivenAsFloatingNumbersAreWrittenAsText) {
  connect();
  // Whole values lose their fraction and negative zero its sign. The large ones lie outside the
  // 64-bit integers (1e20 is above 1.8e19, -1e19 below -9.2e18), so they cannot be converted to an
  // integer on the way to text and keep the exponent form.
  const std::pair<const char*, const char*> cases[] = {
      {"443.0", "443"}, {"-0.0", "0"}, {"0.5", "0.5"}, {"1e20", "1e+20"}, {"6e20", "6e+20"}, {"-1e19", "-1e+19"},
  };
  for (const auto& [port, text] : cases) {
    // The port is spliced in as raw text so that the body carries exactly these characters, which
    // a JSON library might write differently.
    controller.setConnections(200, std::string(R"({"connections":[{"id":"c","metadata":{"destinationPort":)") + port + "}}]}");
    const auto reply = nlohmann::json::parse(call(R"({"id":"cn","cmd":"connections"})"));
    EXPECT_EQ(reply["data"]["connections"][0]["metadata"]["destinationPort"], text) << port;
  }
}

TEST_F(DispatchGoldens, ConnectionsReplyAlwaysFitsOneFrame) {
  connect();
  // 1,000 connections with 8 long chain entries each would encode to several MiB.
  nlohmann::json list = nlohmann::json::array();
  // Longer than the 253 bytes kept of a text, so that the chains and the host are both cut.
  const std::string longText(300, 'x');
  for (int i = 0; i < 1500; ++i) {
    char start[40];
    // Entry i starts 1499 - i seconds after 10:00:00: c0 at 10:24:59, c1499 at 10:00:00. The
    // newest therefore lead the list, and keeping the oldest means dropping entries from its
    // front.
    std::snprintf(start, sizeof start, "2024-05-01T10:%02d:%02dZ", (1499 - i) / 60, (1499 - i) % 60);
    list.push_back({{"id", "c" + std::to_string(i)},
                    {"start", start},
                    {"chains", std::vector<std::string>(12, longText)},
                    {"metadata", {{"host", longText}, {"destinationPort", i}}}});
  }
  controller.setConnections(200, nlohmann::json({{"uploadTotal", 1}, {"downloadTotal", 2}, {"connections", list}}).dump());
  // The id is echoed in the answer and takes room in the frame. A budget that ignored it would
  // overshoot by about these 1000 bytes.
  const std::string id(1000, 'i');
  const std::string out = call(R"({"id":")" + id + R"(","cmd":"connections"})");
  EXPECT_LE(out.size(), kMaxFrameBytes);
  const auto reply = nlohmann::json::parse(out);
  const auto& conns = reply["data"]["connections"];
  // Fewer than 1000 shows that the byte limit decided here and not the cap on the number of
  // connections.
  ASSERT_GT(conns.size(), 50u);
  ASSERT_LT(conns.size(), 1000u);
  // An entry takes roughly 2,500 bytes here: eight chain texts and a host of 253 bytes each, plus
  // the field names. With more than 4000 bytes unused, another one would have fitted.
  EXPECT_GT(out.size(), kMaxFrameBytes - 4000);  // only as many left out as needed
  // Entry i started at 1499 - i seconds: the oldest are the last ones, and they are kept.
  EXPECT_EQ(conns.front()["id"], "c" + std::to_string(1500 - conns.size()));
  // Together with the check before it, this pins down the kept range: with 200 entries kept it
  // would run from c1300 to c1499, still in the core's order.
  EXPECT_EQ(conns.back()["id"], "c1499");
  // Twelve chain entries went in and eight are kept; the next line checks that each text was cut
  // as well, from 300 bytes to 253.
  EXPECT_EQ(conns.front()["chains"].size(), 8u);
  EXPECT_EQ(conns.front()["chains"][0].get<std::string>().size(), 253u);
}

// Runs fn on a thread with a stack of the given size, as small as the ones the service's
// threads may get (Windows gives 2 MiB and less); a recursion that outgrows it crashes.
void onSmallStack(std::size_t bytes, const std::function<void()>& fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, bytes);
  pthread_t thread;
  // pthread_create takes a plain function pointer, which a lambda can become just because it
  // captures nothing; fn travels through the void* argument instead. The const_cast is undone
  // inside, where fn is again read as const.
  auto body = [](void* f) -> void* {
    (*static_cast<const std::function<void()>*>(f))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&fn)), 0);
  // fn is held by reference and refers to the caller's variables, so this function must not return
  // before the thread has ended.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

TEST_F(DispatchGoldens, DeeplyNestedValuesAreRefusedWithoutRecursing) {
  connect();
  // 64 KiB of nested lists: the largest speed-limits payload the service takes.
  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // 32,000 lists take 64,000 characters, under the 65,536 of 64 KiB, so a refusal must come from
  // the depth and not from the size.
  const std::string deep = nested(32000);
  // A reload carries its config as a JSON string, so the nested document is encoded once more,
  // quotes and all, before it is spliced in.
  const std::string escapedDeep = nlohmann::json(R"({"dns":)" + deep + "}").dump();
  // The deep value is placed wherever different code might walk it: the table, the limits, the
  // needles, a URL that should be a string, and a config. Requests 6 and 7 mark the edge: with the
  // payload and limits objects counted, 126 lists make 128 levels and pass, 127 make 129 and fail.
  const std::vector<Golden> goldens = {
      {R"({"id":"1","cmd":"speedlimits","params":{"payload":{"table":)" + deep + "}}}",
       R"({"id":"1","ok":false,"error":{"code":"vpn.config.invalid","message":"bad speed limits"}})"},
      {R"({"id":"2","cmd":"speedlimits","params":{"payload":{"limits":{"a":)" + deep + "}}}}",
       R"({"id":"2","ok":false,"error":{"code":"vpn.config.invalid","message":"bad speed limits"}})"},
      {R"({"id":"3","cmd":"speedlimits","params":{"payload":{"table":[{"name":"a","needles":)" + deep + "}]}}}",
       R"({"id":"3","ok":false,"error":{"code":"vpn.config.invalid","message":"bad speed limits"}})"},
      {R"({"id":"4","cmd":"probe","params":{"url":)" + deep + R"(,"timeoutMs":1}})",
       R"({"id":"4","ok":false,"error":{"code":"vpn.config.invalid","message":"bad probe params"}})"},
      {R"({"id":"5","cmd":"reload","params":{"configYaml":)" + escapedDeep + "}}",
       R"({"id":"5","ok":false,"error":{"code":"vpn.config.invalid","message":"invalid mihomo config"}})"},
      // Nesting up to the bound is still taken.
      {R"({"id":"6","cmd":"speedlimits","params":{"payload":{"limits":{"a":)" + nested(126) + "}}}}",
       R"({"id":"6","ok":true,"data":{"result":"OK apps=1 closed=0"}})"},
      {R"({"id":"7","cmd":"speedlimits","params":{"payload":{"limits":{"a":)" + nested(127) + "}}}}",
       R"({"id":"7","ok":false,"error":{"code":"vpn.config.invalid","message":"bad speed limits"}})"},
  };
  // A stack of 256 KiB leaves about 8 bytes for each of the 32,000 levels, too little for even one
  // call per level, so any recursion over the value would crash the test.
  onSmallStack(256 * 1024, [&] { expectGoldens(*this, goldens, [this](const std::string& r) { return call(r); }); });
  // Asked again on the normal stack: the refusals, the reload's among them, left the session
  // running.
  EXPECT_EQ(call(R"({"id":"s","cmd":"status"})"),
            R"({"id":"s","ok":true,"data":{"state":"connected","sessionId":"sess-1","sinceEpoch":1700000000}})");
}

// The app adds up a connection's totals when it first sees it: one that left the reply
// and came back would be counted twice. So a connection in the reply stays in it while
// it lives, however the core orders its list from one poll to the next.
TEST(ServiceConnections, AConnectionOnceSentStaysWhileItLives) {
  // Builds the core's answer in the given order. The long host makes the entries nearly equal in
  // size, so that a byte budget stands for a number of entries.
  const auto listing = [](const std::vector<std::pair<std::string, std::string>>& idAndStart) {
    ConnectionsInfo info;
    for (const auto& [id, start] : idAndStart) {
      Conn c;
      c.id = id;
      c.start = start;
      c.metadata.host = std::string(100, 'h');
      info.connections.push_back(c);
    }
    return info;
  };
  // Lists the ids in the order of the reply, so the checks cover both which connections stay and
  // how they are ordered.
  const auto ids = [](const nlohmann::ordered_json& data) {
    std::vector<std::string> out;
    for (const auto& c : data["connections"]) out.push_back(c["id"]);
    return out;
  };
  const auto first = listing({{"b", "2024-05-01T10:00:02Z"}, {"a", "2024-05-01T10:00:01Z"}, {"c", "2024-05-01T10:00:03Z"}});
  // Room for two of the three entries.
  const std::size_t twoFit = connectionsData(first, SIZE_MAX).dump().size() - 150;
  // The 150 bytes taken off are less than one entry, so exactly one has to go: c, the newest. The
  // other two keep the order of the listing, b before a, and are not sorted by age.
  EXPECT_EQ(ids(connectionsData(first, twoFit)), (std::vector<std::string>{"b", "a"}));
  // A newer one comes and the core lists them in another order: a and b stay.
  const auto second = listing({{"d", "2024-05-01T10:00:04Z"}, {"a", "2024-05-01T10:00:01Z"},
                               {"c", "2024-05-01T10:00:03Z"}, {"b", "2024-05-01T10:00:02Z"}});
  // Four entries compete for the same room. The newest, c and d, are left out, and a and b now
  // follow the order of the new listing.
  EXPECT_EQ(ids(connectionsData(second, twoFit)), (std::vector<std::string>{"a", "b"}));
  // Start times that tie or do not read are ordered by id, not by the listing.
  const auto ties = listing({{"y", "x"}, {"x", "x"}, {"z", "2024-05-01T10:00:01Z"}});
  const auto tiesReordered = listing({{"z", "2024-05-01T10:00:01Z"}, {"x", "x"}, {"y", "x"}});
  // "x" is no readable time, and z, which has one, is left out in both listings: unreadable starts
  // rank as older than readable ones.
  EXPECT_EQ(ids(connectionsData(ties, twoFit)), (std::vector<std::string>{"y", "x"}));
  EXPECT_EQ(ids(connectionsData(tiesReordered, twoFit)), (std::vector<std::string>{"x", "y"}));
}

TEST_F(DispatchGoldens, AboveTheCapTheOldestConnectionsAreKeptWhateverTheCoresOrder) {
  connect();
  const auto listing = [](bool reversed) {
    nlohmann::json list = nlohmann::json::array();
    // 1001 entries, one more than the cap of 1000. They are small enough for all 1000 to fit in a
    // frame, so here the count decides and not the bytes.
    for (int k = 0; k < 1001; ++k) {
      const int i = reversed ? 1000 - k : k;
      char start[40];
      // Entry i starts i seconds after 10:00:00, so c1000, at 10:16:40, is the newest in both
      // orders. It ends the plain listing and leads the reversed one.
      std::snprintf(start, sizeof start, "2024-05-01T10:%02d:%02dZ", i / 60, i % 60);
      list.push_back({{"id", "c" + std::to_string(i)}, {"start", start}});
    }
    return nlohmann::json({{"uploadTotal", 0}, {"downloadTotal", 0}, {"connections", list}}).dump();
  };
  // The same connections in both directions: a cap that simply took the first 1000 of the list
  // would pass the plain order and fail the reversed one.
  for (const bool reversed : {false, true}) {
    controller.setConnections(200, listing(reversed));
    const auto conns = nlohmann::json::parse(call(R"({"id":"c","cmd":"connections"})"))["data"]["connections"];
    ASSERT_EQ(conns.size(), 1000u);
    std::set<std::string> ids;
    for (const auto& c : conns) ids.insert(c["id"]);
    EXPECT_EQ(ids.count("c1000"), 0u) << reversed;  // the newest is the one left out
    // In the core's order.
    EXPECT_EQ(conns.front()["id"], reversed ? "c999" : "c0");
  }
}

TEST_F(DispatchGoldens, RepairsTextsCutInsideACharacter) {
  // A host whose 253-byte cut falls inside its last character: the half character becomes
  // U+FFFD, and the reply is valid UTF-8.
  connect();
  // With a limit of 253 bytes this is 252 letters and a two-byte character, 254 in all. The cut
  // keeps the first byte of that character, 0xC3, which is not valid on its own.
  const std::string host = std::string(kMaxConnTextBytes - 1, 'a') + "\xC3\xA9";
  controller.setConnections(
      200, nlohmann::json({{"uploadTotal", 0},
                           {"downloadTotal", 0},
                           {"connections", {{{"id", "c1"}, {"start", "2024-05-01T10:00:00Z"}, {"metadata", {{"host", host}}}}}}})
               .dump());
  const std::string reply = call(R"({"id":"c","cmd":"connections"})");
  // The parser rejects invalid UTF-8, so getting through it already proves that the reply is well
  // formed.
  const auto conns = nlohmann::json::parse(reply)["data"]["connections"];
  ASSERT_EQ(conns.size(), 1u) << reply;
  // U+FFFD takes three bytes, so the repaired text is 255 bytes long, more than the limit: the
  // limit applies to the cut, and the repair comes after it.
  EXPECT_EQ(conns[0]["metadata"]["host"], std::string(kMaxConnTextBytes - 1, 'a') + "\xEF\xBF\xBD");

  ConnectionsInfo info;
  Conn c;
  c.id = "a";
  info.connections.push_back(c);
  // Called directly, without an engine, to try byte budgets. One nearly empty entry fits in 1000
  // bytes.
  const auto data = connectionsData(info, 1000);
  EXPECT_EQ(data["connections"].size(), 1u);
  // Ten bytes cannot hold an entry, and the result is then an empty list and not a failure.
  EXPECT_EQ(connectionsData(info, 10)["connections"].size(), 0u);
  // The result counts nanoseconds since 1970, so 1.5 seconds give 1,500,000,000.
  EXPECT_EQ(parseRfc3339("1970-01-01T00:00:01.5Z"), 1500000000);
  // One o'clock at +01:00 is midnight UTC, hence 0. Zero is a valid time here; a text that does
  // not parse gives no value at all, as the next check shows.
  EXPECT_EQ(parseRfc3339("1970-01-01T01:00:00+01:00"), 0);
  EXPECT_FALSE(parseRfc3339("yesterday"));
}

}  // namespace
}  // namespace ostrel::svc::testing
