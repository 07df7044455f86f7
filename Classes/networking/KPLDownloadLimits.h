#pragma once
// The most the application takes from the network for each kind of download: a feed answer and a
// picture of an article's body are a few hundred kilobytes in practice; a server sending more, or
// taking minutes for it, is broken or hostile, and the load fails rather than filling memory or
// keeping a screen loading.
#include <cstdint>

inline constexpr std::int64_t KPLFeedMaximumBodyLength = 8 * 1024 * 1024;
// A feed answer that takes longer than this, however steadily it arrives, fails as timed out.
inline constexpr double KPLFeedResourceTimeoutInterval = 60;
inline constexpr std::int64_t KPLBodyImageMaximumBodyLength = 8 * 1024 * 1024;
// A radio station's playlist names its streams in a few lines; its web page, where the stream's
// address is read from, is an ordinary page.
inline constexpr std::int64_t KPLRadioPlaylistMaximumBodyLength = 64 * 1024;
inline constexpr std::int64_t KPLRadioPageMaximumBodyLength = 2 * 1024 * 1024;
