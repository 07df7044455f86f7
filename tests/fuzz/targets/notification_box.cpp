// The notification box's answers: the photo and magazine lists (XML) and the live matches (JSON);
// every decoder reads the same bytes, as any of them may be handed any answer.
#include "Classes/services/KPLNotificationBox.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::World::prepare();
    const ns::Data bytes(data, data + size);
    (void)KPLNotificationBox::decodePhotoNotificationsFromData(bytes);
    (void)KPLNotificationBox::decodeMagazineNotificationsFromData(bytes);
    (void)KPLNotificationBox::decodeLiveMatchNotificationsFromData(bytes);
    return 0;
}
