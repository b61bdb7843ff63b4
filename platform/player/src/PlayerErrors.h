// Codes answered by IRVPlayer::GetLastError: the last reason a Play call or a
// playback failed, 0 while nothing went wrong.
#pragma once

enum RVPlayerError {
    kPlayerNoError = 0,
    kPlayerBadAddress = 1,     // null, empty, or not an http/https address
    kPlayerNoThread = 2,       // the playback thread could not be started
    kPlayerConnectFailed = 3,  // the server could not be reached or did not answer
    kPlayerHttpStatus = 4,     // the server answered with a status other than 200
    kPlayerNotAStream = 5,     // the answer is not a multipart stream
    kPlayerStreamLost = 6,     // the connection broke or stayed silent too long
    kPlayerNoDecoder = 7,      // the picture decoder could not be created
};
