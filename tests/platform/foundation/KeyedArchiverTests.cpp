/*
 * Checks that object graphs survive a trip through the archiver and unarchiver, and that what
 * cannot make the trip ends in a defined error or a nil. Small classes write their fields under
 * string keys and read them back by the same keys, and a class must be registered before the
 * archiver accepts its objects. The tests compare a decoded graph with a known one, swap names or
 * bytes inside a finished archive, or build an archive record by record.
 */
#include "platform/foundation/KeyedArchiver.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/PropertyListSerialization.h"
#include "tests/platform/foundation/TemporaryHomeFixture.h"

namespace keyed_archiver_tests {
namespace {

using ns::Date;
using ns::KeyedArchiver;
using ns::KeyedUnarchiver;
using ns::Value;
using kpltest::BinaryPlistBuilder;
using kpltest::bytes;

// The test classes' names all have 13 letters, so one can be swapped for another inside an archive.
class ArchivePlayer : public ns::Object, public ns::Coding {
public:
    NS_CLASS_NAME(ArchivePlayer)
    std::string name;
    // Starts away from zero because a missing integer decodes as 0; a fresh player that comes back
    // with -22 proves the field was written and read.
    std::int64_t number = -22;

    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeObject(name, "name");
        coder.encodeInteger(number, "number");
    }
    // The return value decides whether the object exists: true keeps it, while false, as in
    // ArchiveRefuse, makes it decode as nil.
    bool initWithCoder(KeyedUnarchiver& coder) override {
        name = coder.decodeString("name").value_or("");
        number = coder.decodeInteger("number");
        return true;
    }
};

// Registered and archivable, but it turns down decoding. Put in place of ArchivePlayer inside an
// archive, it shows that a refused object becomes nil without failing the graph around it.
class ArchiveRefuse : public ns::Object, public ns::Coding {
public:
    NS_CLASS_NAME(ArchiveRefuse)
    void encodeWithCoder(KeyedArchiver&) const override {}
    bool initWithCoder(KeyedUnarchiver&) override { return false; }
};

// Registered but not Coding, so it serves both ways: the archiver must refuse to write it, and an
// archive naming it must decode to nil there.
class ArchiveSimple : public ns::Object {
public:
    NS_CLASS_NAME(ArchiveSimple)
};

class ArchiveUnseen : public ns::Object, public ns::Coding {  // never registered
public:
    NS_CLASS_NAME(ArchiveUnseen)
    void encodeWithCoder(KeyedArchiver&) const override {}
    bool initWithCoder(KeyedUnarchiver&) override { return true; }
};

class ArchiveMatchX : public ns::Object, public ns::Coding {
public:
    NS_CLASS_NAME(ArchiveMatchX)
    std::optional<std::string> code;
    std::optional<Date> date;
    std::optional<ns::URL> link;
    bool live = false;
    double ratio = 0;
    std::optional<ns::Data> blob;
    // Optional so that a missing array, or one with a wrong element, can be told apart from an
    // empty list.
    std::optional<std::vector<std::shared_ptr<ArchivePlayer>>> players;
    std::shared_ptr<ArchivePlayer> captain;
    Value::Dictionary info;
    std::shared_ptr<ArchiveMatchX> previous;

    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeObject(code, "code");
        coder.encodeObject(date, "date");
        coder.encodeURL(link, "link");
        coder.encodeBool(live, "live");
        coder.encodeDouble(ratio, "ratio");
        coder.encodeObject(blob, "blob");
        // Unlike the optional fields above, which are passed on even when empty, the vector has to
        // be unwrapped first, so an absent list writes no key.
        if (players) coder.encodeArrayOfObjects(*players, "players");
        coder.encodeObject(captain, "captain");
        if (!info.empty()) coder.encodeObject(Value(info), "info");
        coder.encodeObject(previous, "previous");
    }
    bool initWithCoder(KeyedUnarchiver& coder) override {
        code = coder.decodeString("code");
        date = coder.decodeDate("date");
        link = coder.decodeURL("link");
        live = coder.decodeBool("live");
        ratio = coder.decodeDouble("ratio");
        blob = coder.decodeData("blob");
        players = coder.decodeArrayOfObjectsOfClass<ArchivePlayer>("players");
        captain = coder.decodeObjectOfClass<ArchivePlayer>("captain");
        info = coder.decodeDictionary("info").value_or(Value::Dictionary{});
        previous = coder.decodeObjectOfClass<ArchiveMatchX>("previous");
        return true;
    }
};

// Registration runs while this constant is initialised, before the tests start; the returned true
// exists to give the constant a value. ArchiveUnseen is missing from the list because a test
// depends on the archiver refusing it.
const bool gRegistered = [] {
    auto& registry = ns::ClassRegistry::shared();
    registry.registerClass<ArchivePlayer>();
    registry.registerClass<ArchiveRefuse>();
    registry.registerClass<ArchiveSimple>();
    registry.registerClass<ArchiveMatchX>();
    return true;
}();

std::shared_ptr<ArchivePlayer> player(std::string name, std::int64_t number) {
    auto p = std::make_shared<ArchivePlayer>();
    p->name = std::move(name);
    p->number = number;
    return p;
}

std::shared_ptr<ArchiveMatchX> fullMatch() {
    auto match = std::make_shared<ArchiveMatchX>();
    match->code = "m-42";
    match->date = Date(389095200.123456789);
    match->link = ns::URL::withString("http://feeds.example.com/live?id=42");
    match->live = true;
    match->ratio = -0.75;
    match->blob = ns::Data{0, 255, 7};
    // The same player goes into players, captain and info, which gives the shared-reference check
    // three places to compare.
    auto first = player("Rossi", 10);
    match->players = std::vector<std::shared_ptr<ArchivePlayer>>{first, player("Bianchi", 1)};
    match->captain = first;
    match->info = {{"minute", Value(90)},
                   {"teams", Value(Value::Array{Value("Home"), Value("Away")})},
                   {"star", Value(first)},
                   {"nothing", Value()}};
    return match;
}

// Failures are recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value. Null stands for a failed write, a failed read or a root of another type, so callers
// assert on the result before using it.
std::shared_ptr<ArchiveMatchX> roundTrip(const std::shared_ptr<ArchiveMatchX>& match) {
    auto data = KeyedArchiver::archivedDataWithRootObject(match);
    EXPECT_TRUE(data.ok()) << data.error().localizedDescription();
    if (!data.ok()) return nullptr;
    auto object = KeyedUnarchiver::unarchiveObjectWithData(*data);
    EXPECT_TRUE(object.ok()) << object.error().localizedDescription();
    return object.ok() ? std::dynamic_pointer_cast<ArchiveMatchX>(*object) : nullptr;
}

// Edits the archive as raw text. Both strings must have the same length, because a binary property
// list stores string lengths and byte offsets that a longer or shorter name would invalidate.
ns::Data replacing(ns::Data data, std::string_view from, std::string_view to) {
    EXPECT_EQ(from.size(), to.size());
    std::string text(data.begin(), data.end());
    // The position is not moved past a replacement, so the two strings must differ or the loop
    // would find the same match forever.
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) text.replace(at, from.size(), to);
    return ns::Data(text.begin(), text.end());
}

TEST(KeyedArchiver, RoundTripsObjectsValuesAndSharedReferences) {
    auto decoded = roundTrip(fullMatch());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->code, "m-42");
    EXPECT_EQ(decoded->date, Date(389095200.123456789));  // exact, not rounded to a microsecond
    ASSERT_TRUE(decoded->link);
    EXPECT_EQ(decoded->link->absoluteString(), "http://feeds.example.com/live?id=42");
    EXPECT_TRUE(decoded->live);
    EXPECT_EQ(decoded->ratio, -0.75);
    EXPECT_EQ(decoded->blob, (ns::Data{0, 255, 7}));
    ASSERT_TRUE(decoded->players);
    ASSERT_EQ(decoded->players->size(), 2u);
    EXPECT_EQ((*decoded->players)[1]->name, "Bianchi");
    EXPECT_EQ((*decoded->players)[1]->number, 1);
    // One object archived three times decodes as one instance.
    EXPECT_EQ(decoded->captain, (*decoded->players)[0]);
    // Comparing shared pointers compares addresses, so equal names and numbers in two separate
    // players would not pass.
    EXPECT_EQ(decoded->info.at("star").object(), decoded->captain);
    EXPECT_EQ(decoded->info.at("minute"), Value(90));
    EXPECT_EQ(decoded->info.at("teams"), Value(Value::Array{Value("Home"), Value("Away")}));
    EXPECT_TRUE(decoded->info.at("nothing").isNull());
}

TEST(KeyedArchiver, MissingKeysDecodeAsNilZeroAndFalse) {
    auto decoded = roundTrip(std::make_shared<ArchiveMatchX>());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->code, std::nullopt);
    EXPECT_EQ(decoded->date, std::nullopt);
    EXPECT_FALSE(decoded->link);
    EXPECT_FALSE(decoded->players);
    EXPECT_FALSE(decoded->captain);
    EXPECT_EQ(decoded->ratio, 0);
    EXPECT_FALSE(decoded->live);

    auto data = KeyedArchiver::archivedDataWithRootObject(std::make_shared<ArchivePlayer>());
    ASSERT_TRUE(data.ok());
    auto back = std::dynamic_pointer_cast<ArchivePlayer>(*KeyedUnarchiver::unarchiveObjectWithData(*data));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->number, -22);  // an encoded integer, not a missing one
}

TEST(KeyedArchiver, DatesKeepEveryBitFarBeyondPropertyListRange) {
    for (double seconds : {-0.5, 1e-9, 3e9, -63114076800.0, 63113904000.0}) {
        auto match = std::make_shared<ArchiveMatchX>();
        match->date = Date(seconds);
        auto decoded = roundTrip(match);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->date, Date(seconds));
    }
}

TEST(KeyedArchiver, AnyValueCanBeTheRoot) {
    const Value roots[] = {Value(Value::Array{Value(player("Rossi", 10)), Value(player("Verdi", 7))}),
                           Value("just text"), Value(Value::Dictionary{{"k", Value(1)}}), Value()};
    for (const Value& root : roots) {
        auto data = KeyedArchiver::archivedDataWithRootObject(root);
        ASSERT_TRUE(data.ok());
        auto back = KeyedUnarchiver::unarchiveValueWithData(*data);
        ASSERT_TRUE(back.ok());
        ASSERT_EQ(back->type(), root.type());
        if (root.isArray()) {
            EXPECT_EQ((*back)[1].objectAs<ArchivePlayer>()->name, "Verdi");
        } else {
            EXPECT_EQ(*back, root);
        }
    }
    // Asking for an object: a nil root is nil, a root of another kind is an error.
    auto nilRoot = KeyedUnarchiver::unarchiveObjectWithData(*KeyedArchiver::archivedDataWithRootObject(Value()));
    ASSERT_TRUE(nilRoot.ok());
    EXPECT_EQ(*nilRoot, nullptr);
    auto textRoot = KeyedUnarchiver::unarchiveObjectWithData(*KeyedArchiver::archivedDataWithRootObject(Value("x")));
    ASSERT_FALSE(textRoot.ok());
    EXPECT_EQ(textRoot.error().code(), ns::kCoderReadCorruptError);
}

TEST(KeyedArchiver, ObjectsThatCannotBeMadeDecodeAsNilNeverAsAnotherType) {
    auto data = KeyedArchiver::archivedDataWithRootObject(fullMatch());
    ASSERT_TRUE(data.ok());
    // Four ways to fail: no such class, a class without coding, one whose initWithCoder returns
    // false, and one that decodes well but has the wrong type for a player field.
    const char* substitutes[] = {"ArchiveNobody", "ArchiveSimple", "ArchiveRefuse", "ArchiveMatchX"};
    for (const char* substitute : substitutes) {
        SCOPED_TRACE(substitute);
        auto object = KeyedUnarchiver::unarchiveObjectWithData(replacing(*data, "ArchivePlayer", substitute));
        ASSERT_TRUE(object.ok()) << object.error().localizedDescription();
        auto match = std::dynamic_pointer_cast<ArchiveMatchX>(*object);
        ASSERT_TRUE(match);
        EXPECT_FALSE(match->captain);
        EXPECT_FALSE(match->players);  // not every element is a player
        EXPECT_EQ(match->code, "m-42");
    }
    // The root itself must be made.
    auto root = KeyedUnarchiver::unarchiveObjectWithData(replacing(*data, "ArchiveMatchX", "ArchiveNobody"));
    // With no object left to return, a root that cannot be made is an error, not the nil that such
    // a member becomes.
    ASSERT_FALSE(root.ok());
    EXPECT_EQ(root.error().code(), ns::kCoderReadCorruptError);
}

TEST(KeyedArchiver, RefusesObjectsItCouldNotReadBack) {
    // The third case hides the object in an array inside a dictionary, so the archiver must check
    // what containers hold as well as the root.
    const std::pair<const char*, Value> cases[] = {
        {"not archivable", Value(std::make_shared<ArchiveSimple>())},
        {"not registered", Value(std::make_shared<ArchiveUnseen>())},
        {"not archivable, inside a dictionary",
         Value(Value::Dictionary{{"deep", Value(Value::Array{Value(std::make_shared<ArchiveSimple>())})}})},
    };
    for (const auto& [name, root] : cases) {
        auto data = KeyedArchiver::archivedDataWithRootObject(root);
        ASSERT_FALSE(data.ok()) << name;
        EXPECT_TRUE(data.error().is(ns::kCocoaErrorDomain, ns::kCoderInvalidValueError)) << name;
    }
}

TEST(KeyedArchiver, ACycleOfObjectsIsRefusedAsDamagedAndLeavesNothingBehind) {
    // The archiver writes a cycle as references back; reading one back would make objects that
    // own each other and are never freed (the leak checker of the sanitizer build would see them).
    auto first = std::make_shared<ArchiveMatchX>();
    auto second = std::make_shared<ArchiveMatchX>();
    first->code = "1";
    second->code = "2";
    first->previous = second;
    second->previous = first;
    auto data = KeyedArchiver::archivedDataWithRootObject(first);
    // This comes before the assertion because a failing ASSERT leaves the test at once and would
    // skip it.
    first->previous.reset();  // break the cycle written so nothing leaks here
    ASSERT_TRUE(data.ok());
    auto decoded = KeyedUnarchiver::unarchiveObjectWithData(*data);
    // Reading the first match reaches the second, whose previous points at the first again while
    // it is still being decoded.
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().code(), ns::kCoderReadCorruptError);
}

TEST(KeyedArchiver, ALongChainOfReferencesIsAnErrorNotAStackOverflow) {
    // Encoding: our own objects chained too deeply.
    auto head = std::make_shared<ArchiveMatchX>();
    for (int i = 0; i < 3000; ++i) {
        auto link = std::make_shared<ArchiveMatchX>();
        link->previous = head;
        head = link;
    }
    auto encoded = KeyedArchiver::archivedDataWithRootObject(head);
    // EXPECT and not ASSERT, because an early return would skip the loop below and leave the whole
    // chain of 3001 objects to nested destructors.
    EXPECT_FALSE(encoded.ok());
    while (head) head = std::move(head->previous);  // unwind without recursion

    // Decoding: a crafted archive with 5000 records, each referring to the next.
    BinaryPlistBuilder plist;
    const auto className = plist.string("ArchiveMatchX");
    const auto classKey = plist.string("$class");
    const auto fieldsKey = plist.string("$fields");
    const auto previousKey = plist.string("previous");
    const int links = 5000;
    std::vector<BinaryPlistBuilder::Ref> records;
    for (int i = 0; i < links; ++i) {
        // Record i points at record i + 1 and record 4999 has no fields. There is no cycle and
        // each index exists, so the depth of the chain is what the unarchiver has to refuse.
        const auto fields = i + 1 < links ? plist.dict({{previousKey, plist.uid32(static_cast<std::uint32_t>(i + 1))}})
                                          : plist.dict({});
        records.push_back(plist.dict({{classKey, className}, {fieldsKey, fields}}));
    }
    // The top dictionary carries the keys of a real archive, and its root reference 0 selects the
    // first record, so decoding starts at the far end of the chain.
    const auto top = plist.dict({{plist.string("$archiver"), plist.string("ns::KeyedArchiver")},
                                 {plist.string("$version"), plist.integer(1)},
                                 {plist.string("$top"), plist.uid(0)},
                                 {plist.string("$objects"), plist.array(records)}});
    auto decoded = KeyedUnarchiver::unarchiveObjectWithData(plist.data(top));
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().code(), ns::kCoderReadCorruptError);
}

TEST(KeyedArchiver, DamagedOrForeignDataIsAnError) {
    auto data = KeyedArchiver::archivedDataWithRootObject(fullMatch());
    ASSERT_TRUE(data.ok());
    // The inputs range from no bytes to a real archive with one key renamed. The XML entry names
    // the right archiver yet is still refused, and $versioo has the same eight characters as
    // $version, so just the lookup of that key changes.
    std::vector<std::pair<std::string, ns::Data>> inputs = {
        {"empty", {}},
        {"text", bytes("not an archive")},
        {"JSON", bytes("{\"$top\": 1}")},
        {"XML property list", *ns::PropertyListSerialization::dataWithPropertyList(
                                  Value(Value::Dictionary{{"$archiver", Value("ns::KeyedArchiver")}}),
                                  ns::PropertyListFormat::XML)},
        {"binary list without archive keys",
         *ns::PropertyListSerialization::dataWithPropertyList(Value(Value::Array{Value(1)}),
                                                              ns::PropertyListFormat::Binary)},
        {"another version", replacing(*data, "$version", "$versioo")},
    };
    // The lengths go 0, 7, 14 and so on, staying below the full size, so the intact archive is
    // never among the inputs.
    for (std::size_t length = 0; length < data->size(); length += 7) {
        inputs.emplace_back("truncated", ns::Data(data->begin(), data->begin() + static_cast<std::ptrdiff_t>(length)));
    }
    for (const auto& [name, input] : inputs) {
        auto object = KeyedUnarchiver::unarchiveObjectWithData(input);
        ASSERT_FALSE(object.ok()) << name;
        EXPECT_TRUE(object.error().is(ns::kCocoaErrorDomain, ns::kCoderReadCorruptError)) << name;
    }
    std::mt19937 random(42);
    for (int round = 0; round < 2000; ++round) {
        ns::Data damaged = *data;
        // One byte is overwritten with the low eight bits of a random number. It may equal the old
        // byte or fall inside a text, so a successful decode is a legitimate outcome below.
        damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
        auto object = KeyedUnarchiver::unarchiveObjectWithData(damaged);
        if (object.ok()) {
            // Damage may change a class name, but never into a type the root cannot be.
            auto match = std::dynamic_pointer_cast<ArchiveMatchX>(*object);
            // Either a nil object or a true match is accepted. The message is built just on
            // failure, when the object cannot be null, so reading its class name is valid.
            EXPECT_TRUE(!*object || match) << (*object)->className();
        } else {
            EXPECT_EQ(object.error().code(), ns::kCoderReadCorruptError);
        }
    }
}

class KeyedArchiveFileTest : public kpltest::TemporaryHomeTest {};

TEST_F(KeyedArchiveFileTest, ArchivingToAFileIsAtomic) {
    const std::string file = ns::FileManager::defaultManager()->cachesDirectory() + "/match";
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(player("Rossi", 10), file).ok());
    auto files = ns::FileManager::defaultManager();
    files->setSimulatesFullDisk(true);
    auto failed = KeyedArchiver::archiveRootObject(player("Verdi", 7), file);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code(), ns::kFileWriteOutOfSpaceError);
    files->setSimulatesFullDisk(false);

    auto object = KeyedUnarchiver::unarchiveObjectWithFile(file);
    ASSERT_TRUE(object.ok());
    // The earlier player must still be there: a failed save may not touch the file it was meant to
    // replace.
    EXPECT_EQ(std::dynamic_pointer_cast<ArchivePlayer>(*object)->name, "Rossi");

    auto missing = KeyedUnarchiver::unarchiveObjectWithFile(file + "-missing");
    // A file that does not exist gives a file error, unlike the corrupt-data error for bytes that
    // are no archive.
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().is(ns::kCocoaErrorDomain, ns::kFileNoSuchFileError));
}

}  // namespace
}  // namespace keyed_archiver_tests
