/*
 * Checks that the shared audio session begins as solo ambient, takes a known category and refuses
 * an unknown string.
 */
#include <gtest/gtest.h>

#include "platform/services/AudioSession.h"
#include "testing/TestEnvironment.h"

namespace audio_session_tests {
namespace {

class AudioSessionTests : public testing::TestEnvironment {};

TEST_F(AudioSessionTests, KnownCategoriesAreTakenAndUnknownOnesRefused) {
    auto session = svc::AudioSession::sharedInstance();
    EXPECT_EQ(session->category(), svc::kAudioSessionCategorySoloAmbient);
    EXPECT_TRUE(session->setCategory(svc::kAudioSessionCategoryPlayback).ok());
    EXPECT_EQ(session->category(), svc::kAudioSessionCategoryPlayback);
    // The bare word is not the constant's value. A refused call must leave the category chosen
    // before in force.
    EXPECT_FALSE(session->setCategory("Playback").ok());
    EXPECT_EQ(session->category(), svc::kAudioSessionCategoryPlayback);
}

}  // namespace
}  // namespace audio_session_tests
