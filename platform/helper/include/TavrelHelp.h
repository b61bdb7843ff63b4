// The host's helper library as the plug-in sees it: the network object reached
// through gm_RuvoNTHelp and the byte buffer that carries every value to and
// from it.
//
// Virtual operations are declared in the order of the real interface; the
// library is built with the platform's compiler, so its names are MSVC's
// (platform/abi). The library itself exports these declarations under those
// names from a generated table, not by attribute.
#pragma once

// A library built with the platform's own compiler defines TAVRELHELP_API as
// __declspec(dllexport) before it includes this header.
#ifndef TAVRELHELP_API
#ifdef TAVRELHELP_BUILDING
#define TAVRELHELP_API
#else
#define TAVRELHELP_API __declspec(dllimport)
#endif
#endif

// A byte buffer. Its memory belongs to the helper library: it is allocated and
// freed only inside the library's own functions, so a buffer may live on any
// module's stack. The stored bytes are always followed by a NUL that GetLen()
// does not count, so texts can be read straight from GetBuff().
class TAVRELHELP_API CRuvoBuff {
public:
    CRuvoBuff();
    ~CRuvoBuff();

    // Keeps a copy of `len` bytes of `data` (len <= 0 or null data empties it).
    void SetValue(const char* data, int len);
    // The stored bytes; "" when empty. Valid until the next SetValue or the end
    // of the buffer.
    const char* GetBuff() const;
    int GetLen() const;

    CRuvoBuff(const CRuvoBuff&) = delete;
    CRuvoBuff& operator=(const CRuvoBuff&) = delete;

private:
    char* m_data;
    int m_len;
};

// The helper's network object. There is one, owned by the helper library;
// callers never create or delete it. Every operation is synchronous and may be
// called from several threads at once.
class TAVRELHELP_API CRuvoNTHelp {
public:
    // Not used by the plug-in; keeps the slots of the operations below.
    virtual int ReservedSlot0();

    // POSTs `body` to the address in `url` (http or https) and reads the whole
    // answer into `answer`. `method` 1 is a POST and `contentType` 1 a
    // form-encoded UTF-8 body, the only kind the library sends. Returns 0 for a
    // 2xx answer; the HTTP status for any other answer; -1 when the address or
    // the arguments are bad, -2 when the server cannot be reached or the exchange
    // broke off or ran out of time. `answer` is meaningful only after 0.
    virtual int SendRequest(CRuvoBuff& url, CRuvoBuff& body, CRuvoBuff& answer, int method, int contentType);

    // The signed-in streamer's tavrel_id and the live video's video_id, as text.
    virtual void GetLiveIdentity(CRuvoBuff& tavrelId, CRuvoBuff& videoId);

    // The web service's base address, as text (the caller appends its paths).
    virtual void GetApiBase(CRuvoBuff& apiBase);

    // The JSON configuration text stored for the key held in `key` (its GetLen()
    // bytes); `json` is left empty when nothing is stored for it.
    virtual void GetPluginConfig(CRuvoBuff& key, CRuvoBuff& json);

protected:
    CRuvoNTHelp();
    ~CRuvoNTHelp();
};

// Null until the host application has set the helper up.
TAVRELHELP_API extern CRuvoNTHelp* gm_RuvoNTHelp;
