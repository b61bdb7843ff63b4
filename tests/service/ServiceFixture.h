// A live service on a loopback port inside the test process, and a client
// that speaks to it the way the plug-in's helper does (form-encoded POSTs).
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/reader.h>

#include <memory>
#include <string>

#include "LiveService.h"

// One answer of the service, raw and parsed. Status stays 0 when no HTTP response came back at
// all, so a check for 200 also catches a dead connection.
struct Reply {
    int status = 0;
    std::string body;
    Json::Value root;

    // Gives -1 when the answer holds no "rs", which keeps a missing field apart from the 0 of a
    // refused request.
    int Rs() const { return root.isObject() && root.isMember("rs") ? root["rs"].asInt() : -1; }
    const Json::Value& Data() const { return root["data"]; }
    std::string Msg() const { return root.get("msg", "").asString(); }
    // A missing "data" or key reads as an empty text instead of failing. asString also turns
    // numbers into text, so callers compare with "1" whichever way the service wrote it.
    std::string Field(const char* key) const { return Data().get(key, "").asString(); }
};

// Every test gets a service object and client of its own. Api sends what the streamer's side
// sends, with his identity in the body; Control plays the viewers and names no streamer.
class ServiceFixture : public ::testing::Test {
protected:
    static constexpr const char* kStreamer = "10001";
    static constexpr const char* kVideo = "20002";

    void SetUp() override {
        std::string error;
        // Port 0 leaves the choice of port to the start, so the client has to be made afterwards
        // from Port().
        ASSERT_TRUE(m_service.Start(0, error)) << error;
        m_client = std::make_unique<httplib::Client>("127.0.0.1", m_service.Port());
        m_client->set_read_timeout(10, 0);
    }
    void TearDown() override { m_service.Stop(); }

    static Reply Parse(const httplib::Result& result) {
        Reply reply;
        if (!result) return reply;
        reply.status = result->status;
        reply.body = result->body;
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errs;
        reader->parse(reply.body.data(), reply.body.data() + reply.body.size(), &reply.root, &errs);
        return reply;
    }
    Reply Post(const std::string& path, const std::string& body) {
        return Parse(m_client->Post(path.c_str(), body, "application/x-www-form-urlencoded"));
    }
    Reply Get(const std::string& path) { return Parse(m_client->Get(path.c_str())); }

    // One of the streamer's requests, with his identity first and the
    // platform last, as the client builds them.
    Reply Api(const std::string& file, const std::string& fields, const char* streamer = kStreamer) {
        // Switch(1) posts "tavrel_id=10001&video_id=20002&switch=1&platform=pc". The fields go in
        // as they are, so a caller must percent-encode them himself.
        std::string body = std::string("tavrel_id=") + streamer + "&video_id=" + kVideo;
        if (!fields.empty()) body += "&" + fields;
        return Post("/pcapi/" + file, body + "&platform=pc");
    }
    Reply Switch(int sw) { return Api("childvideocontrol.php", "switch=" + std::to_string(sw)); }
    // Cursor 0 asks for the first poll; otherwise pass the update_time of the last entry seen to
    // get what changed after it.
    Reply Refresh(int cursor) {
        return Api("refreshapplylist.php", "last_request_updatetime=" + std::to_string(cursor));
    }
    // Operation 1 connects and takes an empty token, 3 disconnects and needs the token the connect
    // returned.
    Reply Modify(int operation, const std::string& applicant, const std::string& token) {
        return Api("modifyapplystatus.php",
                   "operation=" + std::to_string(operation) + "&apply_tavrel_id=" + applicant + "&token=" + token);
    }
    Reply VideoInfo() { return Api("getvideoinfo.php", ""); }
    Reply Control(const std::string& action, const std::string& body) { return Post("/control/" + action, body); }

    Reply ApplyViewer(const std::string& id, const std::string& nicknameEncoded = "viewer", int speed = 64) {
        return Control("apply", "video_id=" + std::string(kVideo) + "&tavrel_id=" + id +
                                    "&nickname=" + nicknameEncoded + "&speed=" + std::to_string(speed));
    }
    // Switch on, one viewer applies and is connected; returns his token.
    std::string LinkViewer(const std::string& id) {
        Switch(1);
        EXPECT_EQ(1, ApplyViewer(id).Rs());
        Reply connect = Modify(1, id, "");
        EXPECT_EQ("1", connect.Field("result")) << connect.body;
        return connect.Field("token");
    }

    // The applicant entries of the refresh answer, by id.
    static Json::Value EntryOf(const Reply& refresh, const std::string& id) {
        // An id that is not listed gives a null value, whose members read as 0 or empty.
        for (const auto& e : refresh.Data()["list"])
            if (e["tavrel_id"].asString() == id) return e;
        return Json::Value();
    }

    // Declared before the client, so the client is destroyed first.
    CLiveService m_service;
    std::unique_ptr<httplib::Client> m_client;
};
