// The guest's camera as network cameras send it: multipart/x-mixed-replace,
// one JPEG per part, no length for the whole, the connection closed at the end.
#include <memory>

#include "HttpRouting.h"
#include "ServiceContext.h"

namespace {

// Upper bound of one wait for a picture. An idle connection thus returns to httplib about four
// times a second.
const int kWaitSliceMs = 250;
// Longest time a stalled connection is held open: one minute.
const int kStallLimitMs = 60000;

// State of one viewer's connection, shared by the provider and the release callback. The
// shared_ptr keeps the camera alive for as long as either of them exists.
struct StreamConnection {
    std::shared_ptr<CGuestCamera> camera;
    uint64_t lastFrame = 0;
    uint64_t dropGeneration = 0;
};

// Opens a part with its boundary line and headers. The line break that ends the part is not
// included; Provide writes it after the picture.
std::string PartHeader(size_t length) {
    return std::string("--") + CStreamHub::Boundary() +
           "\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

bool WriteText(httplib::DataSink& sink, const std::string& text) { return sink.write(text.data(), text.size()); }

// One call writes at most one picture; false ends (and closes) the connection.
bool Provide(StreamConnection& conn, httplib::DataSink& sink) {
    CGuestCamera::Next next = conn.camera->Wait(conn.lastFrame, conn.dropGeneration, kWaitSliceMs);
    switch (next.kind) {
    case CGuestCamera::Next::Timeout: return sink.is_writable();  // back to httplib, which checks for its own stop
    case CGuestCamera::Next::Frame:
        // Remembered before writing, so the next Wait is asked for what follows this picture.
        conn.lastFrame = next.number;
        return WriteText(sink, PartHeader(next.jpeg->size())) && sink.write(next.jpeg->data(), next.jpeg->size()) &&
               WriteText(sink, "\r\n");
    case CGuestCamera::Next::Ended:
        // The trailing "--" marks the proper end of the multipart body. Other kinds of end close
        // the connection without it.
        if (next.end == StreamEnd::Normal) WriteText(sink, std::string("--") + CStreamHub::Boundary() + "--\r\n");
        return false;
    case CGuestCamera::Next::Dropped:
        switch (next.drop) {
        case DropMode::Break:
            // Half a picture, then nothing: what a lost network looks like.
            if (next.jpeg) {
                WriteText(sink, PartHeader(next.jpeg->size()));
                // The header has announced the full length: for a 1000-byte picture the client is
                // promised 1000 bytes and gets 500.
                sink.write(next.jpeg->data(), next.jpeg->size() / 2);
            }
            return false;
        case DropMode::End: WriteText(sink, std::string("--") + CStreamHub::Boundary() + "--\r\n"); return false;
        // Sends nothing while the connection stays open, and occupies its worker thread until
        // WaitStopped returns.
        case DropMode::Stall: conn.camera->WaitStopped(kStallLimitMs); return false;
        }
    }
    return false;
}

}  // namespace

void AddStreamRoutes(httplib::Server& server, ServiceContext& ctx) {
    server.Get(R"(/stream/([^/]+)/([^/]+)\.mjpg)",
               Recorded(ctx.log, false,
                        [&ctx](const httplib::Request& req, httplib::Response& res, const RequestFields&) -> int {
                            // For /stream/v1/g2.mjpg the captures are "v1" and "g2".
                            std::string videoId = req.matches[1], tavrelId = req.matches[2];
                            auto camera = ctx.hub.Find(videoId, tavrelId);
                            if (!camera)
                                return ErrorAnswer(res, 404,
                                                   "no live stream for guest " + tavrelId + " of video " + videoId);
                            auto conn = std::make_shared<StreamConnection>();
                            conn->camera = camera;
                            // Read once at connect and passed to each Wait. It needs no update
                            // later, because a drop of whatever mode ends this connection.
                            conn->dropGeneration = camera->DropGeneration();
                            // Paired with RemoveWatcher in the release callback, which httplib
                            // runs when the response is finished, whether or not it succeeded.
                            camera->AddWatcher();
                            res.status = 200;
                            res.set_header("Cache-Control", "no-cache");
                            res.set_header("Connection", "close");
                            res.set_content_provider(
                                std::string("multipart/x-mixed-replace; boundary=") + CStreamHub::Boundary(),
                                [conn](size_t, httplib::DataSink& sink) { return Provide(*conn, sink); },
                                [conn](bool) { conn->camera->RemoveWatcher(); });
                            // A stream has no rs. The handler returns before the first picture is
                            // sent, so the log entry marks the start of the stream, not its end.
                            return -1;
                        }));
}
