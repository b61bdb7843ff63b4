// Codes answered by IRVPlayer::GetLastError: the last reason a Play call or a
// playback failed, 0 while nothing went wrong.
#pragma once

enum RVPlayerError {
    kPlayerNoError = 0,
    kPlayerBadAddress = 1,     // null, empty, or not an rtmp/http/https address
    kPlayerNoThread = 2,       // the playback thread could not be started
    kPlayerConnectFailed = 3,  // the server could not be reached or did not answer
    kPlayerHttpStatus = 4,     // the server answered with a status other than 200
    kPlayerNotAStream = 5,     // the answer is not a stream the player can read
    kPlayerStreamLost = 6,     // the connection broke or stayed silent too long
    kPlayerNoDecoder = 7,      // the stream has no video the player can decode
    kPlayerTooLarge = 8,       // the pictures are larger than kMaxPictureSide
};

// The largest picture width and height the player accepts; a stream that
// announces or sends a larger picture is lost (event 9).
const int kMaxPictureSide = 4096;
