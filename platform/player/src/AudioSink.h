// Where the reader hands the stream's sound: the playback's sound track
// (SoundTrack.h). Called on the playback (reading) thread, which it must not
// keep waiting.
#pragma once

struct AVCodecParameters;
struct AVPacket;

class IAudioSink {
public:
    virtual ~IAudioSink() = default;
    // One compressed packet of the sound stream described by `parameters`, its
    // time_base set. The sink takes its own reference if it keeps the packet.
    virtual void Packet(const AVCodecParameters* parameters, const AVPacket* packet) = 0;
    // No more sound follows for this playback.
    virtual void End() = 0;
};
