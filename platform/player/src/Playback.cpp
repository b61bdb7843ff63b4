#include "Playback.h"

#include "HttpStream.h"
#include "JpegDecoder.h"
#include "PlayerErrors.h"
#include "win32/Com.h"

#include <objbase.h>

#include <new>

namespace {

const DWORD kReadChunk = 64 * 1024;

struct ThreadStart {
    std::shared_ptr<CPlayback> playback;
    HMODULE module;
};

}  // namespace

CPlayback::CPlayback(const std::wstring& url, std::shared_ptr<CCallbackGate> gate, DWORD stallTimeoutMs)
    : m_url(url), m_gate(std::move(gate)), m_stallTimeoutMs(stallTimeoutMs) {}

bool CPlayback::Start(const std::shared_ptr<CPlayback>& playback) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&CPlayback::ThreadMain),
                            &module))
        return false;
    ThreadStart* start = new (std::nothrow) ThreadStart{playback, module};
    if (!start) {
        FreeLibrary(module);
        return false;
    }
    HANDLE thread = CreateThread(nullptr, 0, &CPlayback::ThreadMain, start, 0, nullptr);
    if (!thread) {
        delete start;
        FreeLibrary(module);
        return false;
    }
    CloseHandle(thread);
    return true;
}

DWORD WINAPI CPlayback::ThreadMain(void* parameter) {
    HMODULE module = nullptr;
    {
        std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(parameter));
        module = start->module;
        start->playback->Run();
    }
    // The library may have been freed by everyone else meanwhile.
    FreeLibraryAndExitThread(module, 0);
}

bool CPlayback::Cancel() {
    m_cancelled.store(true);
    return m_gate->Cancel(&m_run);
}

void CPlayback::Run() {
    const win32::ComApartment com(COINIT_MULTITHREADED);
    const int event = Stream();
    m_state.store(event == RVPLAYER_EVENT_ENDED ? kEnded : kLost);
    if (event) {
        m_gate->Call(&m_run, true,
                     [event](IRVPlayerCallback* callback, unsigned) { callback->OnPlayerEvent(event, 0, 0, 0); });
    }
}

int CPlayback::Lost(int error) {
    m_error.store(error);
    return RVPLAYER_EVENT_LOST;
}

int CPlayback::Stream() {
    CJpegDecoder decoder;
    if (!decoder.Init()) return Lost(kPlayerNoDecoder);

    CHttpStream http;
    if (!http.Open(m_url, m_stallTimeoutMs)) return m_cancelled ? 0 : Lost(kPlayerConnectFailed);
    if (m_cancelled) return 0;
    if (http.Status() != 200) return Lost(kPlayerHttpStatus);
    if (!IsMultipartContentType(http.ContentType())) return Lost(kPlayerNotAStream);

    CMultipartReader reader(BoundaryFromContentType(http.ContentType()));
    if (reader.BoundaryRefused()) return Lost(kPlayerNotAStream);
    for (;;) {
        if (m_cancelled) return 0;
        uint8_t* room = reader.Reserve(kReadChunk);
        const int read = http.Read(room, kReadChunk);
        if (m_cancelled) return 0;
        if (read < 0) return Lost(kPlayerStreamLost);
        if (read == 0) {
            // The server closed the body (every complete part was taken after the
            // last read); a last picture that only the end closed still counts,
            // one cut short means the connection broke.
            m_batch.clear();
            CMultipartReader::Part part;
            const bool cutOff = reader.CutOff();
            if (reader.TakeUnterminated(&part) && part.isImage) m_batch.push_back(part);
            DeliverNewest(decoder);
            return cutOff ? Lost(kPlayerStreamLost) : RVPLAYER_EVENT_ENDED;
        }
        reader.Commit(static_cast<size_t>(read));

        m_batch.clear();
        CMultipartReader::Part part;
        CMultipartReader::Result result;
        while ((result = reader.Next(&part)) == CMultipartReader::kPart) {
            if (part.isImage) m_batch.push_back(part);
        }
        DeliverNewest(decoder);
        if (result == CMultipartReader::kEnd) return m_cancelled ? 0 : RVPLAYER_EVENT_ENDED;
    }
}

// Pictures that arrived together are a backlog: only the newest one that decodes
// is shown, so the picture on screen never lags more than one behind the camera.
void CPlayback::DeliverNewest(CJpegDecoder& decoder) {
    for (size_t i = m_batch.size(); i-- > 0;) {
        if (m_cancelled) return;
        if (decoder.Decode(m_batch[i].data, m_batch[i].size)) {
            Deliver(decoder);
            return;
        }
    }
}

void CPlayback::Deliver(const CJpegDecoder& decoder) {
    const int width = decoder.Width();
    const int height = decoder.Height();
    m_width.store(width);
    m_height.store(height);
    m_state.store(kPlaying);
    const bool delivered = m_gate->Call(&m_run, false, [&](IRVPlayerCallback* callback, unsigned generation) {
        // A new size, or a callback that has not been told the size yet.
        if (width != m_sentWidth || height != m_sentHeight || generation != m_sentGeneration) {
            const int size[2] = {width, height};
            callback->OnVideoSize(size);
            m_sentWidth = width;
            m_sentHeight = height;
            m_sentGeneration = generation;
        }
        callback->OnVideoFrame(decoder.Pixels(), decoder.Bytes());
    });
    if (!delivered) return;
    ++m_frames;
    if (!m_firstDelivered) {
        m_firstDelivered = true;
        m_gate->Call(&m_run, false, [](IRVPlayerCallback* callback, unsigned) {
            callback->OnPlayerEvent(RVPLAYER_EVENT_FIRST_FRAME, 0, 0, 0);
        });
    }
}
