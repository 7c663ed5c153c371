/*
 * Exercises DriveClient over two HTTP clients: http carries the API calls with the account's
 * token, and transfer carries the file bytes to addresses that the API hands out. A transfer
 * therefore takes two steps, first asking for an upload or download ticket, then sending or
 * fetching the bytes with it. The tests follow a file through that path, then probe the size caps,
 * the check on transfer addresses, the mapping of failures and the reading of odd answers.
 * Transfers to the local back end use plain http on loopback, so tests that need them are skipped
 * or cut short in builds that forbid it.
 */
#include "client_test_support.h"
#include "drive_client.h"

#include <ostrel/build_settings.h>

using namespace ostrel::api;
using namespace ostrel::api::clients_test;

class DriveClientTest : public ClientTest {
protected:
    // The base SetUp has to be called by hand, since an override replaces it and the shared
    // fixture would stay unprepared.
    void SetUp() override
    {
        ClientTest::SetUp();
        // Wraps a real client, so that requests still go out while sent keeps them for inspection.
        // Being separate from http, it records transfers without the API calls between them.
        transfer = std::make_shared<RecordingClient>(std::shared_ptr<HttpClient>(createOstrelHttpClient()));
    }

    DriveClient client() const { return DriveClient(base(), http, transfer, kNormal, kNormal); }

    // A transfer address on the back end that a fault answers.
    QUrl transferUrl(const std::string &name) const
    {
        return backend->url(QString::fromStdString("/drive-transfer/download/" + name));
    }
    // Takes spec by value because the path is written into it. ASSERT_GE leaves only this helper
    // on failure, not the calling test, which goes on with the failure recorded.
    void transferFault(const std::string &name, json spec) const
    {
        spec["path"] = "/drive-transfer/download/" + name;
        ASSERT_GE(backend->addFault(spec), 0);
    }
    // Timeouts and network errors of this client name the host alone, not the full address.
    std::string host() const { return base().host().toStdString(); }

    std::shared_ptr<RecordingClient> transfer;
};

TEST_F(DriveClientTest, VolumesFoldersAndARoundTripOfAFile)
{
    // The tickets of the local back end point to http on loopback, which such a build would refuse
    // before the transfer starts.
    if (!ostrel::build::kAllowLoopbackHosts)
        GTEST_SKIP() << "this build takes transfer addresses on https only";
    const DriveClient drive = client();
    const auto volumes = run(drive.volumes(token));
    ASSERT_TRUE(volumes.ok()) << volumes.errorText();
    ASSERT_EQ(volumes.value->size(), 1);
    const Volume home = volumes.value->at(0);
    EXPECT_TRUE(home.isReady());
    // When the server states the remaining bytes, that figure is the answer as it stands.
    EXPECT_EQ(home.writableBytes(), *home.remainingBytes);

    const auto root = run(drive.browse(token, QString(), home.id));
    ASSERT_TRUE(root.ok()) << root.errorText();
    // An empty path is sent as the root: "/" appears as %2F in the query.
    EXPECT_EQ(requestsTo("/me/drive/files").back()["query"], "volume_id=" + std::to_string(home.id) + "&path=%2F");
    EXPECT_EQ(root.value->path, "/");
    EXPECT_EQ(root.value->directories, QStringList({"Documents", "Photos", "Transfers"}));
    ASSERT_EQ(root.value->files.size(), 1);
    EXPECT_EQ(root.value->files[0].name, "Welcome.txt");
    // The name without slashes comes back as "/Documents/", the form in which folder paths are
    // compared.
    const auto documents = run(drive.browse(token, QStringLiteral("Documents"), home.id));
    ASSERT_TRUE(documents.ok()) << documents.errorText();
    EXPECT_EQ(documents.value->path, "/Documents/");
    EXPECT_EQ(documents.value->files.size(), 2);

    const auto ticket = run(drive.uploadUrl(token, QStringLiteral("/Documents/"), home.id));
    ASSERT_TRUE(ticket.ok()) << ticket.errorText();
    EXPECT_EQ(ticket.value->method, "POST");
    EXPECT_EQ(ticket.value->field, "file");
    // 5025 bytes in all: the line breaks and the leading dashes look like a multipart delimiter,
    // so a body split at the wrong place would come back shorter or changed.
    const QByteArray bytes = QByteArray("notes\r\n--not-a-boundary\r\n") + QByteArray(5000, '\x7f');
    const auto uploaded = run(drive.uploadBytes(*ticket.value, bytes, QStringLiteral("Trip \"notes\".txt")));
    ASSERT_TRUE(uploaded.ok()) << uploaded.errorText();
    ASSERT_TRUE(uploaded.value->file);
    EXPECT_EQ(uploaded.value->file->sizeBytes, bytes.size());
    EXPECT_EQ(uploaded.value->file->path, "/Documents/");
    EXPECT_TRUE(uploaded.value->volume);
    // Read before the next transfer, which adds to sent and may move its entries.
    const HttpRequest &sent = transfer->sent.back();
    // The ticket's address alone admits the transfer; the account's token must not travel to an
    // address taken from an answer.
    EXPECT_EQ(sent.header("Authorization"), std::nullopt);
    EXPECT_EQ(sent.header("Accept"), QByteArray("application/json"));
    EXPECT_TRUE(sent.header("Content-Type")->startsWith("multipart/form-data; boundary="));
    // A bare quote would end the filename parameter early, so each one is written as %22.
    EXPECT_TRUE(sent.body.contains("name=\"file\"; filename=\"Trip %22notes%22.txt\""));

    const auto download = run(drive.downloadUrl(token, uploaded.value->file->id));
    ASSERT_TRUE(download.ok()) << download.errorText();
    EXPECT_EQ(download.value->state, "ready");
    const auto fetched = run(drive.downloadBytes(QUrl(download.value->downloadUrl)));
    ASSERT_TRUE(fetched.ok()) << fetched.errorText();
    // Closes the round trip: the bytes fetched equal those sent, so neither the multipart framing
    // nor the download altered them.
    EXPECT_EQ(*fetched.value, bytes);
    EXPECT_EQ(transfer->sent.back().header("Authorization"), std::nullopt);

    const auto share = run(drive.createShare(token, uploaded.value->file->id));
    ASSERT_TRUE(share.ok()) << share.errorText();
    EXPECT_FALSE(share.value->token.isEmpty());
    // No number of days was passed, so the 7 in the body is the client's own default.
    EXPECT_EQ(json::parse(requestsTo("/me/drive/shares").back()["body"].get<std::string>()),
              json({{"file_id", uploaded.value->file->id}, {"days", 7}}));
    const auto removed = run(drive.deleteFile(token, uploaded.value->file->id));
    ASSERT_TRUE(removed.ok()) << removed.errorText();
    // The value is itself an optional: ok() says that the file was deleted, and this checks that
    // the answer also carried the updated volume.
    EXPECT_TRUE(*removed.value);

    // The LL keeps the shift in 64 bits. 1LL << 30 would still fit an int, but the 100LL << 30
    // further down, 107374182400, would not.
    const auto created = run(drive.createVolume(token, QStringLiteral("Archive"), 1LL << 30));
    ASSERT_TRUE(created.ok()) << created.errorText();
    EXPECT_EQ(created.value->status, "provisioning");
    EXPECT_EQ(json::parse(requestsTo("/me/drive/volumes").back()["body"].get<std::string>()),
              json({{"name", "Archive"}, {"quota_bytes", 1LL << 30}, {"kind", "managed"}}));
    EXPECT_TRUE(run(drive.deleteVolume(token, created.value->id)).ok());
    const auto tooBig = run(drive.createVolume(token, QStringLiteral("Huge"), 100LL << 30));
    // errorAs gives null for another kind of error, so this has to hold before code() and status()
    // are read through it.
    ASSERT_TRUE(tooBig.errorAs<OstrelApiException>()) << tooBig.errorText();
    EXPECT_EQ(tooBig.errorAs<OstrelApiException>()->code(), "drive.too_large");
    EXPECT_EQ(tooBig.errorAs<OstrelApiException>()->status(), 413);
}

TEST_F(DriveClientTest, AFileOnTheHomeNodeIsFetchedBeforeItCanBeDownloaded)
{
    if (!ostrel::build::kAllowLoopbackHosts)
        GTEST_SKIP() << "this build takes transfer addresses on https only";
    const DriveClient drive = client();
    const auto photos = run(drive.browse(token, QStringLiteral("/Photos/2024/"), 1));
    ASSERT_TRUE(photos.ok()) << photos.errorText();
    ASSERT_EQ(photos.value->files.size(), 2);
    // A reference into photos, which has to stay alive for as long as remote is used.
    const DriveFile &remote = photos.value->files[0];
    EXPECT_FALSE(remote.onNode);
    EXPECT_FALSE(remote.canRequestDownload());  // counts as still uploading

    // The first request only starts the fetch: it answers "requested" with a wait of 2 and no
    // address. Asking again gives "ready" and the address, so a caller has to look at state before
    // it uses downloadUrl.
    const auto first = run(drive.downloadUrl(token, remote.id));
    ASSERT_TRUE(first.ok()) << first.errorText();
    EXPECT_EQ(first.value->state, "requested");
    EXPECT_EQ(first.value->retryAfter, 2);
    EXPECT_TRUE(first.value->downloadUrl.isEmpty());
    const auto second = run(drive.downloadUrl(token, remote.id));
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.value->state, "ready");
    const auto bytes = run(drive.downloadBytes(QUrl(second.value->downloadUrl)));
    ASSERT_TRUE(bytes.ok()) << bytes.errorText();
    EXPECT_EQ(bytes.value->size(), remote.sizeBytes);

    // One extra letter spoils the ticket in the address. The refusal arrives as an API error with
    // its own code, not as a transport error, although it comes from the transfer side.
    const auto spent = run(drive.downloadBytes(QUrl(second.value->downloadUrl + "x")));
    ASSERT_TRUE(spent.errorAs<OstrelApiException>()) << spent.errorText();
    EXPECT_EQ(spent.errorAs<OstrelApiException>()->code(), "drive.ticket_invalid");
    transferFault("busy", answerFault(409, R"({"code":"resource.conflict","title":"Busy","retry_after":5,"waiting_seconds":12})"));
    const auto busy = run(drive.downloadBytes(transferUrl("busy")));
    const auto *conflict = busy.errorAs<OstrelApiException>();
    ASSERT_TRUE(conflict) << busy.errorText();
    EXPECT_EQ(conflict->status(), 409);
    EXPECT_EQ(conflict->code(), "resource.conflict");
    // Members without a field of their own stay readable through raw, which is how a caller gets
    // at the waiting times.
    EXPECT_EQ(conflict->problem().raw["retry_after"], 5);
    EXPECT_EQ(conflict->problem().raw["waiting_seconds"], 12);
}

TEST_F(DriveClientTest, DownloadCapsOnTheDeclaredLengthAndWhileStreaming)
{
    // Exactly 101 MiB (101 * 1048576) for a download and 8 MiB for an error body; changing either
    // constant has to be a deliberate step that also changes this line.
    EXPECT_EQ(DriveClient::kMaxDownloadBytes, 105906176);
    EXPECT_EQ(DriveClient::kMaxErrorBytes, 8388608);
    if (!ostrel::build::kAllowLoopbackHosts)
        GTEST_SKIP() << "this build takes transfer addresses on https only";
    const DriveClient drive = client();
    // The cap is inclusive: a body of exactly that many bytes is still delivered.
    transferFault("exact", {{"mode", "big_body"}, {"status", 200}, {"bytes", DriveClient::kMaxDownloadBytes}});
    const auto exact = run(drive.downloadBytes(transferUrl("exact")));
    ASSERT_TRUE(exact.ok()) << exact.errorText();
    EXPECT_EQ(exact.value->size(), DriveClient::kMaxDownloadBytes);

    // Small caps for the streamed cases, so that an unbounded reader would show at once.
    const DriveClient small(base(), http, transfer, kNormal, kNormal, 1000, 4000);
    // The client is held by reference, which works because drive and small both outlive the rows.
    struct Row {
        const char *name;
        json fault;
        const DriveClient &client;
    };
    // Small reads at most 4000 bytes of a file and 1000 of an error body. The first row declares
    // its length and can be refused from the header; the chunked rows declare none, so the bytes
    // have to be counted as they arrive. With 1LL << 40 bytes on offer, a reader that checked only
    // at the end would not finish in reasonable time.
    const std::vector<Row> rows{
        {"declared one byte over", {{"mode", "big_body"}, {"status", 200}, {"bytes", DriveClient::kMaxDownloadBytes + 1}}, drive},
        {"streamed one byte over", {{"mode", "big_body"}, {"status", 200}, {"bytes", 4001}, {"chunked", true}}, small},
        {"streaming without end", {{"mode", "big_body"}, {"status", 200}, {"bytes", 1LL << 40}, {"chunked", true}}, small},
        {"error body over its cap", {{"mode", "big_body"}, {"status", 500}, {"bytes", 1001}, {"chunked", true}}, small},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one address, so the fault of the row before has to go first.
        backend->clearFaults();
        transferFault("big", row.fault);
        const auto outcome = run(row.client.downloadBytes(transferUrl("big")));
        // The checker takes an Outcome<Done>, so the error is moved over into one without a value.
        transportError("response too large downloading").check(Outcome<Done>{std::nullopt, outcome.error});
    }
    backend->clearFaults();
    // The counterpart to 4001 above: 4000 streamed bytes are exactly the cap and still pass.
    transferFault("fits", {{"mode", "big_body"}, {"status", 200}, {"bytes", 4000}, {"chunked", true}});
    EXPECT_EQ(run(small.downloadBytes(transferUrl("fits"))).value->size(), 4000);

    // An API answer has its own cap.
    fault("/me/drive/volumes", {{"mode", "big_body"}, {"status", 200}, {"bytes", 1001}, {"chunked", true}});
    // 1001 bytes fail here although a download may have 4000, so the smaller cap holds for API
    // answers, even with status 200.
    const auto api = run(small.volumes(token));
    transportError("response too large contacting").check(Outcome<Done>{std::nullopt, api.error});
}

// A folder of many thousand files is one answer, the browse call having no paging: up to the
// drive's cap it opens, above it the load fails as too large.
TEST_F(DriveClientTest, AFolderAnswerOpensUpToTheDrivesCap)
{
    const DriveClient drive = client();
    // About as long as a real entry: 221 bytes with its comma.
    const auto folderOf = [](qint64 bytes) {
        std::string body = R"({"ok":true,"meta":{"path":"/Big/","directories":[]},"data":[)";
        for (int id = 1; qint64(body.size()) < bytes; ++id) {
            // An entry has to fit in 256 bytes with its end mark: snprintf cuts longer text off,
            // and the body would no longer parse.
            char entry[256];
            std::snprintf(entry, sizeof entry,
                          R"(%s{"id":%d,"volume_id":1,"path":"/Big/","name":"photo-%08d.jpg","size_bytes":2480113,)"
                          R"("mime":"image/jpeg","on_node":true,"transfer_state":"stored","created_at":"2025-03-01T10:00:00Z"})",
                          id == 1 ? "" : ",", id, id);
            body += entry;
        }
        return body + "]}";
    };
    struct Row {
        const char *name;
        qint64 bytes;
        bool opens;
    };
    // The sizes lie on either side of 8 MiB, the value of kMaxErrorBytes, so the cap may shift a
    // little without breaking the test, but not by a whole MiB.
    for (const Row &row : {Row{"7 MiB", 7LL << 20, true}, Row{"9 MiB", 9LL << 20, false}}) {
        SCOPED_TRACE(row.name);
        backend->clearFaults();
        const std::string body = folderOf(row.bytes);
        answer("/me/drive/files", 200, body, json{{"contentType", "application/json"}});
        const auto listing = run(drive.browse(token, QStringLiteral("/Big/"), 1));
        if (row.opens) {
            ASSERT_TRUE(listing.ok()) << listing.errorText();
            // 7 MiB at about 221 bytes an entry makes some 33200 files.
            EXPECT_GT(listing.value->files.size(), 30000);
            // As ids start at 1, the last id equals the number of files, so this shows that none
            // was lost or moved at the end. The number is padded to eight digits: 33213 would give
            // photo-00033213.jpg.
            EXPECT_EQ(listing.value->files.back().name, QStringLiteral("photo-%1.jpg").arg(listing.value->files.size(), 8, 10, QLatin1Char('0')));
        } else {
            transportError("response too large contacting").check(Outcome<Done>{std::nullopt, listing.error});
        }
    }
}

TEST_F(DriveClientTest, TransferAddressesMustBeHttpsOrOurLoopback)
{
    const DriveClient drive = client();
    // Each address breaks the rule in its own way: plain http to a named host or a private
    // address, another scheme even on loopback, no address, a local file, and https without a
    // host. Both directions are tried, since uploads and downloads each take their address from a
    // ticket.
    for (const char *address : {"http://files.example.net/d/1", "ftp://127.0.0.1/d", "", "file:///etc/passwd",
                                "http://10.0.0.1/d", "https:///nohost"}) {
        const auto download = run(drive.downloadBytes(QUrl(address)));
        EXPECT_TRUE(download.errorAs<FormatError>()) << address << ": " << download.errorText();
        UploadTicket ticket;
        ticket.uploadUrl = QString::fromLatin1(address);
        const auto upload = run(drive.uploadBytes(ticket, "x", "x.txt"));
        EXPECT_TRUE(upload.errorAs<FormatError>()) << address << ": " << upload.errorText();
    }
    UploadTicket odd;
    odd.uploadUrl = base().toString();
    // Where loopback is allowed the address passes, so it is the method that must be refused:
    // written into the request line as it stands, its line breaks would start a header of their
    // own.
    odd.method = QStringLiteral("POST /other HTTP/1.1\r\nX-Injected: 1\r\n");
    EXPECT_TRUE(run(drive.uploadBytes(odd, "x", "x.txt")).errorAs<FormatError>());
    // None of the thirteen calls above reached the client, so the check comes before sending and
    // not after.
    EXPECT_TRUE(transfer->sent.empty());

    // https passes the check and then fails on the wire (nothing listens there).
    const DriveClient quick(base(), http, transfer, kQuick, kQuick);
    const auto secure = run(quick.downloadBytes(QUrl(QStringLiteral("https://127.0.0.1:%1/d").arg(ostrel::testing::TestBackend::unusedPort()))));
    ASSERT_TRUE(secure.errorAs<OstrelTransportException>()) << secure.errorText();
    EXPECT_EQ(secure.errorAs<OstrelTransportException>()->message(), "network error downloading 127.0.0.1");
    // Exactly one request was handed over, which shows that the https address passed the check and
    // that the failure came from the connection.
    EXPECT_EQ(transfer->sent.size(), 1u);
}

TEST_F(DriveClientTest, FailuresOfEveryKind)
{
    const DriveClient normal = client();
    const DriveClient quick(base(), http, transfer, kQuick, kQuick);
    using Case = FailureCase<DriveClient>;
    const QString t = token;
    const std::string h = host();
    // A 413 becomes "drive.too_large" even when the body is plain text or empty, while the same
    // text under 502 stays "internal": the status decides, not the wording. A problem without a
    // status member takes the one of the response, as with 409. An empty 200 to a create is an
    // error, since the new volume has to be read from "data". A title of the wrong kind ends in
    // typeError, apart from the formatError of incomplete records.
    const std::vector<Case> cases{
        {"expired token", "", {}, [](const DriveClient &c) { return discard(c.volumes("stale")); },
         apiError(401, "unauthorized", "Sign in to continue", "Sign in to continue")},
        {"refused inside 200", "/me/drive/volumes", answerFault(200, R"({"ok":false,"error":{"message":"Frozen","code":"drive.frozen"}})"),
         [t](const DriveClient &c) { return discard(c.volumes(t)); }, apiError(200, "drive.frozen", "Frozen", "Frozen")},
        {"too large without JSON", "/me/drive/files/upload-url", answerFault(413, "Request Entity Too Large"),
         [t](const DriveClient &c) { return discard(c.uploadUrl(t, "/", 1)); }, apiError(413, "drive.too_large", "HTTP 413")},
        {"too large, empty", "/me/drive/files/upload-url", answerFault(413, ""),
         [t](const DriveClient &c) { return discard(c.uploadUrl(t, "/", 1)); }, apiError(413, "drive.too_large", "HTTP 413")},
        {"bad gateway", "/me/drive/volumes", answerFault(502, "Request Entity Too Large"),
         [t](const DriveClient &c) { return discard(c.volumes(t)); }, apiError(502, "internal", "HTTP 502")},
        {"a code without status", "/me/drive/volumes", answerFault(409, R"({"code":"resource.conflict","title":"Busy"})"),
         [t](const DriveClient &c) { return discard(c.volumes(t)); }, apiError(409, "resource.conflict", "Busy")},
        {"answer stalls", "/me/drive/volumes", stallFault(), [t](const DriveClient &c) { return discard(c.volumes(t)); },
         transportError("timeout contacting " + h), true},
        {"connection dropped", "/me/drive/volumes", dropFault(), [t](const DriveClient &c) { return discard(c.volumes(t)); },
         transportError("network error contacting " + h)},
        {"not JSON", "/me/drive/volumes", answerFault(200, "<html>"), [t](const DriveClient &c) { return discard(c.volumes(t)); },
         transportError("malformed body from " + url("/me/drive/volumes"))},
        {"created from nothing", "/me/drive/volumes", answerFault(200, "", {{"method", "POST"}}),
         [t](const DriveClient &c) { return discard(c.createVolume(t, "x", 1)); }, formatError("\"data\" is required")},
        {"file without id", "/me/drive/files", answerFault(200, R"({"data":[{"name":"a"}]})"),
         [t](const DriveClient &c) { return discard(c.browse(t, "/", 1)); }, formatError("\"id\" is required")},
        {"meta path a number", "/me/drive/files", answerFault(200, R"({"data":[],"meta":{"path":5}})"),
         [t](const DriveClient &c) { return discard(c.browse(t, "/", 1)); }, formatError()},
        {"share without id", "/me/drive/shares", answerFault(200, R"({"data":{"token":"t"}})"),
         [t](const DriveClient &c) { return discard(c.createShare(t, 1)); }, formatError("\"share_id\" is required")},
        {"problem of wrong kinds", "/me/drive/volumes", answerFault(400, R"({"code":"x","title":5})"),
         [t](const DriveClient &c) { return discard(c.volumes(t)); }, typeError()},
    };
    runFailureCases(*backend, normal, quick, cases);
}

TEST_F(DriveClientTest, OddAnswersReadSafely)
{
    const DriveClient drive = client();
    // No list is no word that there are no volumes.
    answer("/me/drive/volumes", 204, "");
    EXPECT_TRUE(isUnreadableAnswer(run(drive.volumes(token)).error));
    // The 204 is set for the same path and has to be cleared before another answer is put there.
    backend->clearFaults();
    answer("/me/drive/volumes", 200, "[1,2]");
    EXPECT_TRUE(isUnreadableAnswer(run(drive.volumes(token)).error));

    // Entries are kept only if their folder, once normalized, is the one asked for: "docs" and
    // "//docs//" both become "/docs/", while the subfolder and the entry without a path drop out.
    answer("/me/drive/files", 200,
           R"({"data":[{"id":1,"path":"docs"},{"id":2,"path":"/docs/2024/"},{"id":3,"path":"//docs//"},{"id":4}]})");
    const auto listing = run(drive.browse(token, QStringLiteral("/docs"), 1));
    ASSERT_TRUE(listing.ok()) << listing.errorText();
    // The answer has no meta, so the path is the requested one with its closing slash added.
    EXPECT_EQ(listing.value->path, "/docs/");
    ASSERT_EQ(listing.value->files.size(), 2);
    EXPECT_EQ(listing.value->files[0].id, 1);
    EXPECT_EQ(listing.value->files[1].id, 3);
    // The subfolder seen in a file's path is not turned into a directory entry.
    EXPECT_TRUE(listing.value->directories.isEmpty());

    answer("/me/drive/files/upload-url", 200, R"({"data":{"upload_url":"x","volume_id":1}})");
    ASSERT_TRUE(run(drive.uploadUrl(token, QString(), 1)).ok());
    // Unlike browse, which sends "/" for an empty path, this call leaves the path out of the body.
    EXPECT_EQ(json::parse(requestsTo("/me/drive/files/upload-url").back()["body"].get<std::string>()), json({{"volume_id", 1}}));

    if (ostrel::build::kAllowLoopbackHosts) {
        const QUrl uploadTo = backend->url("/drive-transfer/upload/plain");
        // A fault of mode "status" stands in for the real upload, so the address needs no valid
        // ticket.
        ASSERT_GE(backend->addFault({{"path", "/drive-transfer/upload/plain"}, {"mode", "status"}, {"status", 201},
                                     {"body", "stored"}}), 0);
        UploadTicket ticket;
        ticket.uploadUrl = uploadTo.toString();
        const auto upload = run(drive.uploadBytes(ticket, "abc", "a.txt"));
        ASSERT_TRUE(upload.ok()) << upload.errorText();
        EXPECT_FALSE(upload.value->file);  // a 2xx answer that is not JSON: done, nothing to read
        EXPECT_FALSE(upload.value->volume);
    }

    answer("/me/drive/files/9", 200, R"({"ok":true,"data":{"volume":"gone"}})");
    // The outer optional is filled because the deletion succeeded; the inner one is nullopt
    // because "gone" is text and no volume object.
    EXPECT_EQ(*run(drive.deleteFile(token, 9)).value, std::nullopt);

    // Called without a server. The error has neither message nor code, so both fall back, yet its
    // details are still read: a single text becomes a list of one, and a list is kept in order.
    const auto problem = DriveClient::problemFromResponse(
        422, R"({"error":{"details":{"name":"required","tags":["too many","bad"]}}})");
    EXPECT_EQ(problem.message, "HTTP 422");
    EXPECT_EQ(problem.code, "internal");
    EXPECT_EQ(problem.fieldErrorsFor("name"), QStringList{"required"});
    EXPECT_EQ(problem.fieldErrorsFor("tags"), QStringList({"too many", "bad"}));
}

TEST(DriveRecords, PathsVolumesAndFiles)
{
    // Runs of slashes shrink to one, and a slash is put at both ends. A path already in that form
    // stays the same, so normalizing twice does no harm.
    for (const auto &[path, normal] : std::vector<std::pair<QString, QString>>{
             {"", "/"}, {"/", "/"}, {"//", "/"}, {"docs//2024", "/docs/2024/"}, {"/docs/2024/", "/docs/2024/"}})
        EXPECT_EQ(normalizeDrivePath(path), normal) << path.toStdString();

    // Without a stated remainder, being 2 over quota does not eat into the buffer: the result is
    // 5, not 10 + 5 - 12 = 3. A stated remainder of 0 wins in the next line, and the buffer is not
    // added to it.
    EXPECT_EQ(Volume::fromJson(Json::parse(R"({"id":1,"quota_bytes":10,"used_bytes":12,"buffer_bytes":5})")).writableBytes(), 5);
    EXPECT_EQ(Volume::fromJson(Json::parse(R"({"id":1,"quota_bytes":10,"remaining_bytes":0,"buffer_bytes":5})")).writableBytes(), 0);
    EXPECT_EQ(Volume::fromJson(Json::parse(R"({"id":1})")).status, "unknown");
    // A missing status gets a default, but a member of the wrong kind is refused.
    EXPECT_THROW(Volume::fromJson(Json::parse(R"({"id":1,"kind":3})")), FormatError);

    struct Row {
        const char *json;
        bool can;
    };
    // Either on_node as a JSON true or a download_state of "on_node" is enough, the text "true" is
    // not, and a state of "failed" overrules on_node.
    for (const Row &row : std::vector<Row>{{R"({"id":1})", false},
                                           {R"({"id":1,"on_node":true})", true},
                                           {R"({"id":1,"on_node":"true"})", false},
                                           {R"({"id":1,"download_state":"on_node"})", true},
                                           {R"({"id":1,"on_node":true,"download_state":"failed"})", false}})
        EXPECT_EQ(DriveFile::fromJson(Json::parse(row.json)).canRequestDownload(), row.can) << row.json;
    const DownloadTicket ticket = DownloadTicket::fromJson(Json::parse("{}"));
    // A missing state counts as ready, so a file that is still being fetched is recognised only if
    // the answer says so.
    EXPECT_EQ(ticket.state, "ready");
    EXPECT_EQ(UploadTicket::fromJson(Json::parse("{}")).method, "POST");
    // Unlike the tickets, usage has no defaults to fall back on here: a quota alone is refused.
    EXPECT_THROW(VolumeUsage::fromJson(Json::parse(R"({"quota_bytes":1})")), FormatError);
}
