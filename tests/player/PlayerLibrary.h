// The player library as the plug-in reaches it: loaded from its sub-folder with
// LoadLibraryW and used only through the exports found by GetProcAddress.
#pragma once

#include "TestPaths.h"

#include <IRVPlayer.h>
#include <RVPlayerControl.h>

namespace player_testing {

struct PlayerLibrary {
    HMODULE module = nullptr;
    PFN_CreatePlayerInstance create = nullptr;
    PFN_PurePlayerInstance pure = nullptr;
    PFN_RVPlayerControl_SetStallTimeout setStallTimeout = nullptr;

    bool Usable() const { return create && pure && setStallTimeout; }

    // Loaded once for the whole test program.
    static PlayerLibrary& Get() {
        static PlayerLibrary library = Load();
        return library;
    }

private:
    template <typename Fn>
    static Fn Find(HMODULE module, const char* name) {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }

    static PlayerLibrary Load() {
        PlayerLibrary library;
        library.module = LoadLibraryW((testing_support::BinFolder() + L"VelaroPlugin\\RVPlayer.dll").c_str());
        if (!library.module) return library;
        library.create = Find<PFN_CreatePlayerInstance>(library.module, "CreatePlayerInstance");
        library.pure = Find<PFN_PurePlayerInstance>(library.module, "PurePlayerInstance");
        library.setStallTimeout = Find<PFN_RVPlayerControl_SetStallTimeout>(library.module,
                                                                            "RVPlayerControl_SetStallTimeout");
        return library;
    }
};

// A player made through the exports and ended the way the plug-in ends it:
// StopPlay, SetCallback(null), PurePlayerInstance.
class CPlayer {
public:
    CPlayer() {
        PlayerLibrary& library = PlayerLibrary::Get();
        if (library.Usable() && !library.create(&m_player, nullptr, 0, 500)) m_player = nullptr;
    }
    ~CPlayer() { End(); }
    CPlayer(const CPlayer&) = delete;
    CPlayer& operator=(const CPlayer&) = delete;

    IRVPlayer* operator->() const { return m_player; }
    IRVPlayer* Get() const { return m_player; }
    explicit operator bool() const { return m_player != nullptr; }

    void End() {
        if (!m_player) return;
        IRVPlayer* player = m_player;
        m_player = nullptr;
        player->StopPlay();
        player->SetCallback(nullptr);
        PlayerLibrary::Get().pure(player);
    }
    // For a test that frees the player itself (from inside a callback).
    IRVPlayer* Release() {
        IRVPlayer* player = m_player;
        m_player = nullptr;
        return player;
    }

private:
    IRVPlayer* m_player = nullptr;
};

}  // namespace player_testing
