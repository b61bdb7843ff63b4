// Command line of live-service.exe.
#pragma once

#include <string>
#include <vector>

#include "GuestCamera.h"
#include "GuestPushers.h"

struct ServiceOptions {
    int port = 0;          // 0: pick a free one
    std::string portFile;  // the chosen port is written here
    std::string videoId;   // default video for the control requests and the schedule
    bool demoSchedule = false;
    std::string scheduleFile;
    std::string stateDump;     // the state as JSON, written at exit
    std::string stateFile;     // the state kept across runs: read at start when present, written at exit
    std::string requestLog;    // every request as a JSON line
    int exitAfterSeconds = 0;  // 0: run until asked to stop
    StreamFormat stream;
    MediaServers media;  // the guests' phones and the servers their streams play from
    bool help = false;
    bool version = false;  // print the version and end
};

// False with a reason for an unknown option or a bad value.
bool ParseServiceOptions(const std::vector<std::string>& args, ServiceOptions& options, std::string& error);

const char* ServiceUsage();
