#include <gtest/gtest.h>

#include <deque>

#include "client_slots.h"
#include "dispatch.h"
#include "engine.h"
#include "fakes.h"
#include "json_members.h"
#include "protocol.h"
#include "text.h"

namespace ostrel::svc {
namespace {

// Hands out the given pieces one read at a time, as a peer's separate writes arrive.
class PieceStream final : public ByteStream {
 public:
  explicit PieceStream(std::deque<std::string> pieces) : pieces_(std::move(pieces)) {}
  long read(char* buffer, std::size_t size, Clock::time_point deadline) override {
    deadlines.push_back(deadline);
    if (pieces_.empty()) return atEnd;
    std::string& front = pieces_.front();
    const std::size_t n = std::min(size, front.size());
    std::copy_n(front.data(), n, buffer);
    front.erase(0, n);
    if (front.empty()) pieces_.pop_front();
    return static_cast<long>(n);
  }
  bool write(std::string_view bytes) override {
    writes.emplace_back(bytes);
    return true;
  }
  std::vector<std::string> writes;
  std::vector<Clock::time_point> deadlines;
  long atEnd = 0;  // what a read past the pieces gives

 private:
  std::deque<std::string> pieces_;
};

std::string header(std::uint32_t n) {
  std::string h;
  for (int shift = 0; shift < 32; shift += 8) h.push_back(static_cast<char>((n >> shift) & 0xFF));
  return h;
}

TEST(ServiceFrames, ReadsAFrameHoweverThePeerSplitIt) {
  const std::string payload = R"({"id":"1","cmd":"version"})";
  const std::string frame = frameBytes(payload);
  std::vector<std::deque<std::string>> splits = {
      {frame},
      {frame.substr(0, 4), frame.substr(4)},
      {frame.substr(0, 2), frame.substr(2, 5), frame.substr(7)},
  };
  std::deque<std::string> bytewise;
  for (char c : frame) bytewise.emplace_back(1, c);
  splits.push_back(bytewise);
  for (auto& pieces : splits) {
    PieceStream s(pieces);
    std::string got;
    ASSERT_EQ(readFrame(s, got), FrameRead::ok);
    EXPECT_EQ(got, payload);
  }
}

TEST(ServiceFrames, LengthLimits) {
  struct Case {
    std::uint32_t length;
    FrameRead expected;
  };
  for (const Case c : {Case{0, FrameRead::badLength}, Case{524289, FrameRead::badLength},
                       Case{0xFFFFFFFF, FrameRead::badLength}, Case{1, FrameRead::ok}, Case{524288, FrameRead::ok}}) {
    PieceStream s({header(c.length) + std::string(c.length == 1 || c.length == 524288 ? c.length : 0, 'a')});
    std::string got;
    EXPECT_EQ(readFrame(s, got), c.expected) << c.length;
  }
}

TEST(ServiceFrames, EndOfStreamInsideAFrameIsAReadFailure) {
  for (std::string bytes : {std::string(""), std::string("\x05\x00", 2), header(10) + "abc"}) {
    PieceStream s({bytes});
    std::string got;
    EXPECT_EQ(readFrame(s, got), FrameRead::failed);
  }
}

TEST(ServiceFrames, AClientHas30sToBeginAFrameAnd10sToFinishIt) {
  const std::string frame = frameBytes(R"({"id":"1","cmd":"version"})");
  PieceStream s({frame.substr(0, 2), frame.substr(2, 5), frame.substr(7)});
  const auto before = ByteStream::Clock::now();
  std::string got;
  ASSERT_EQ(readFrame(s, got), FrameRead::ok);
  ASSERT_GE(s.deadlines.size(), 3u);
  // The first read waits for the frame to begin; every later one shares the frame's deadline.
  EXPECT_GE(s.deadlines[0] - before, std::chrono::seconds(30));
  EXPECT_LT(s.deadlines[0] - before, std::chrono::seconds(40));
  for (std::size_t i = 2; i < s.deadlines.size(); ++i) EXPECT_EQ(s.deadlines[i], s.deadlines[1]) << i;
  EXPECT_GE(s.deadlines[1] - before, std::chrono::seconds(10));
  EXPECT_LT(s.deadlines[1] - before, std::chrono::seconds(20));
}

TEST(ServiceFrames, ReadOutcomesOfASilentOrForeignClient) {
  struct Case {
    std::deque<std::string> pieces;
    long atEnd;
    FrameRead expected;
  };
  const std::vector<Case> cases = {
      {{}, ByteStream::kTimedOut, FrameRead::idle},
      {{"\x05"}, ByteStream::kTimedOut, FrameRead::stalled},
      {{header(5) + "ab"}, ByteStream::kTimedOut, FrameRead::stalled},
      {{}, ByteStream::kRefused, FrameRead::refused},
      {{header(5)}, ByteStream::kRefused, FrameRead::refused},
      {{header(5) + "ab"}, ByteStream::kFailed, FrameRead::failed},
  };
  for (const auto& c : cases) {
    PieceStream s(c.pieces);
    s.atEnd = c.atEnd;
    std::string got;
    EXPECT_EQ(readFrame(s, got), c.expected) << (c.pieces.empty() ? "" : c.pieces.front()) << " " << c.atEnd;
  }
}

TEST(ServiceFrames, ALengthAloneCommitsNoMemory) {
  // Announces the largest frame, sends ten bytes: the buffer holds what came, not 512 KiB.
  PieceStream s({header(524288) + std::string(10, 'a')});
  std::string got;
  EXPECT_EQ(readFrame(s, got), FrameRead::failed);
  EXPECT_LT(got.capacity(), 4096u);
}

TEST(ServiceClients, ASenderThatFailsTheCheckIsRefusedAndAnIdleOneClosedQuietly) {
  struct Case {
    long atEnd;
    std::vector<std::string> writes;
  };
  const std::string unauthorized =
      frameBytes(R"({"id":"","ok":false,"error":{"code":"vpn.unauthorized","message":"client not allowed"}})");
  const std::vector<Case> cases = {{ByteStream::kRefused, {unauthorized}}, {ByteStream::kTimedOut, {}}};
  testing::TempDir dir;
  testing::FakeController controller;
  testing::FakeLauncher launcher;
  Engine engine({dir.path() / "mihomo", dir.path() / "wintun.dll", dir.path() / "run"}, controller, launcher);
  Dispatcher dispatcher(engine);
  for (const auto& c : cases) {
    PieceStream s({});
    s.atEnd = c.atEnd;
    std::vector<std::string> events;
    const ClientHooks hooks{[&] { events.push_back("waiting"); }, [&] { events.push_back("serving"); }};
    ::testing::internal::CaptureStderr();
    serveClient(s, true, dispatcher, "ostrel", hooks);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.writes, c.writes) << c.atEnd;
    EXPECT_EQ(events, std::vector<std::string>{"waiting"}) << c.atEnd;
  }
}

TEST(ServiceClientSlots, ANewClientTakesTheOldestWaitingPlaceOfItsOwner) {
  ClientSlots slots(4, 2);
  std::vector<std::string> closed;
  const auto closer = [&](std::string name) { return [&closed, name] { closed.push_back(name); }; };
  const auto a1 = slots.admit(1, closer("a1"));
  const auto a2 = slots.admit(1, closer("a2"));
  ASSERT_TRUE(a1 && a2);
  slots.waiting(*a1);  // a1 waits again after its answer: a2 now waits longest
  const auto a3 = slots.admit(1, closer("a3"));
  ASSERT_TRUE(a3);
  EXPECT_EQ(closed, std::vector<std::string>{"a2"});
  // Another user's clients are never pushed out by this one's.
  const auto b1 = slots.admit(2, closer("b1"));
  const auto b2 = slots.admit(2, closer("b2"));
  ASSERT_TRUE(b1 && b2);
  EXPECT_EQ(closed, std::vector<std::string>{"a2"});
  EXPECT_EQ(slots.size(), 4u);
  // A client being served keeps its place: with none of the owner's waiting, no room.
  slots.serving(*a1);
  slots.serving(*a3);
  EXPECT_FALSE(slots.admit(1, closer("a4")));
  slots.release(*a1);
  EXPECT_TRUE(slots.admit(1, closer("a5")));
  EXPECT_EQ(closed, std::vector<std::string>{"a2"});
}

TEST(ServiceClientSlots, WhenAllAreTakenTheBusiestOwnerMakesRoom) {
  ClientSlots slots(3, 2);
  std::vector<std::string> closed;
  const auto closer = [&](std::string name) { return [&closed, name] { closed.push_back(name); }; };
  ASSERT_TRUE(slots.admit(1, closer("a1")));
  ASSERT_TRUE(slots.admit(1, closer("a2")));
  ASSERT_TRUE(slots.admit(2, closer("b1")));
  ASSERT_TRUE(slots.admit(3, closer("c1")));
  EXPECT_EQ(closed, std::vector<std::string>{"a1"});
  EXPECT_EQ(slots.size(), 3u);
}

TEST(ServiceFrames, WriteSendsLengthAndPayloadInOneWrite) {
  PieceStream s({});
  ASSERT_EQ(writeFrame(s, "{}"), FrameWrite::ok);
  ASSERT_EQ(s.writes.size(), 1u);
  EXPECT_EQ(s.writes[0], std::string("\x02\x00\x00\x00{}", 6));
  EXPECT_EQ(writeFrame(s, std::string(524289, 'a')), FrameWrite::tooLarge);
  EXPECT_EQ(s.writes.size(), 1u);
  EXPECT_EQ(writeFrame(s, std::string(524288, 'a')), FrameWrite::ok);
}

TEST(ServiceRequests, DecodesTheEnvelope) {
  struct Case {
    std::string payload;
    bool ok;
    std::string id, cmd, params;
  };
  const std::vector<Case> cases = {
      {R"({"id":"1","cmd":"version"})", true, "1", "version", ""},
      {R"({"ID":"2","Cmd":"status","extra":[1,2]})", true, "2", "status", ""},
      {R"({"cmd":"status"})", true, "", "status", ""},
      {R"({"id":null,"cmd":"status"})", true, "", "status", ""},
      {R"({"id":"1","id":"9","cmd":"x"})", true, "9", "x", ""},
      {R"({"id":"1","cmd":"probe","params":{"url":"http://a/","timeoutMs":5}})", true, "1", "probe",
       R"({"url":"http://a/","timeoutMs":5})"},
      {R"({"id":"1","cmd":"connect","PARAMS" : [ 1 , {"a":"}"} ] })", true, "1", "connect", R"([ 1 , {"a":"}"} ])"},
      // Escapes and text beyond ASCII, in keys and values, read as a JSON parser reads them.
      {R"({"\u0069d":"a\"b\\c","c\u006dd":"st\u0061tus"})", true, "a\"b\\c", "status", ""},
      {"{\"id\":\"caf\xc3\xa9\",\"cmd\":\"x\ty\"}", false, "", "", ""},
      {"{\"id\":\"caf\xc3\xa9\",\"cmd\":\"status\"}", true, "caf\xc3\xa9", "status", ""},
      {R"({"id":7,"cmd":"version"})", false, "", "", ""},
      {R"({"id":"1","cmd":true})", false, "", "", ""},
      {R"([{"id":"1"}])", false, "", "", ""},
      {R"("text")", false, "", "", ""},
      {R"({"id":"1"} trailing)", false, "", "", ""},
      {"{\"id\":\"\xff\"}", false, "", "", ""},
      {"", false, "", "", ""},
  };
  for (const auto& c : cases) {
    const auto r = decodeRequest(c.payload);
    ASSERT_EQ(r.has_value(), c.ok) << c.payload;
    if (!r) continue;
    EXPECT_EQ(r->id, c.id) << c.payload;
    EXPECT_EQ(r->cmd, c.cmd) << c.payload;
    EXPECT_EQ(r->params, c.params) << c.payload;
  }
}

TEST(ServiceRequests, DeepNestingCostsNoStack) {
  const std::string deep = R"({"id":"1","cmd":"x","params":)" + std::string(200000, '[') + std::string(200000, ']') + "}";
  const auto r = decodeRequest(deep);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->params.size(), 400000u);
}

TEST(ServiceResponses, EncodesKeysInOrder) {
  EXPECT_EQ(encodeResponse(success("4", {{"ready", true}})), R"({"id":"4","ok":true,"data":{"ready":true}})");
  EXPECT_EQ(encodeResponse(failure("", "vpn.internal", "bad request")),
            R"({"id":"","ok":false,"error":{"code":"vpn.internal","message":"bad request"}})");
}

TEST(ServiceResponses, AResponseThatCannotBeEncodedBecomesTheFixedText) {
  const std::string out = encodeResponse(failure("1", "vpn.internal", "\xff broken"));
  EXPECT_EQ(out, R"({"ok":false,"error":{"code":"vpn.internal","message":"encode failed"}})");
  EXPECT_EQ(out.size(), 70u);
}

TEST(ServiceText, RepairsCutCharactersBytewise) {
  EXPECT_EQ(validUtf8("ok"), "ok");
  EXPECT_EQ(validUtf8("a\xff" "b"), "a\xEF\xBF\xBD" "b");
  // "€" is E2 82 AC; cut after two bytes, each left-over byte becomes U+FFFD.
  EXPECT_EQ(cutBytes("x\xE2\x82\xAC", 3), "x\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(cutBytes("x\xE2\x82\xAC", 4), "x\xE2\x82\xAC");
  EXPECT_EQ(validUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // a surrogate is not UTF-8
  EXPECT_EQ(trimSpace(" \t\xC2\xA0 mid dle\r\n\xE3\x80\x80"), "mid dle");
  EXPECT_EQ(trimSpace("\xff "), "\xff");
}

}  // namespace
}  // namespace ostrel::svc
