// Where the reader hands the stream's sound. Called on the playback (reading)
// thread. For now the player shows pictures only and the sink drops the sound;
// a sink that decodes and plays it can take its place.
#pragma once

struct AVCodecParameters;
struct AVPacket;

class IAudioSink {
public:
    virtual ~IAudioSink() = default;
    // One compressed packet of the sound stream described by `parameters`. The
    // sink takes its own reference if it keeps the packet.
    virtual void Packet(const AVCodecParameters* parameters, const AVPacket* packet) = 0;
    // No more sound follows for this playback.
    virtual void End() = 0;
};

class CDroppingAudioSink final : public IAudioSink {
public:
    void Packet(const AVCodecParameters*, const AVPacket*) override {}
    void End() override {}
};
