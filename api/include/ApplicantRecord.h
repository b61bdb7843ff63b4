// One applicant as the web service last reported him.
#pragma once

#include <memory>
#include <string>
#include <vector>

// The nickname is UTF-8 as the service sent it (widen it with Utf8ToWide): a
// name is shown whole whatever the ANSI code page lacks (emoji, say). The
// other texts are narrow in the system ANSI code page (converted from the
// service's UTF-8 when read); widen them with AnsiToWide for the screen or the log.
// A record owns its texts; copies are deep and independent.
struct ApplicantRecord {
    std::string tavrel_id;       // the applicant's user id; the key entries are matched by
    std::string user_nickname;   // shown in the applicant's row; UTF-8
    std::string heartbeat_time;  // the service's last sign of life; kept, never interpreted
    int status = 0;              // 0 applying, 1 and 5 linked, 2 rejected, 3 kicked,
                                 // 4 timed out, 6 left the link, 7 quit
    int update_time = 0;         // the service's stamp of the entry's last change
    std::string push_url;        // the applicant's pushed stream; kept, not used
    int speed = 0;               // upload rate in kilobytes per second
};

// A list of records as a request hands them out; the list owns them.
typedef std::vector<std::unique_ptr<ApplicantRecord>> ApplicantList;
