// The flat index of persons by id answers as a plain set of (hash, record) would, through crowded
// runs of slots, runs that wrap past the table's end, growth and taking out from inside a run.
#include "gamedata/PersonIdIndex.h"
#include "gamedata/UnitData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

struct HashCase {
    const char* name;
    // The hash each record is stored under: few values crowd the slots, values near 63 wrap.
    size_t (*hashOf)(size_t record, const std::string& id);
};

const HashCase kHashCases[] = {
    {"the real hash", [](size_t, const std::string& id) { return PersonIdIndex::hashOf(id); }},
    {"one hash for all", [](size_t, const std::string&) { return size_t(7); }},
    {"four homes by the table's end", [](size_t r, const std::string&) { return size_t(60 + r % 4); }},
    {"homes spread over two sizes", [](size_t r, const std::string&) { return r * 37 % 200; }},
};

TEST(PersonIdIndex, AgreesWithAPlainSetThroughInsertsAndErases) {
    constexpr size_t kRecords = 90;
    for (const HashCase& hc : kHashCases) {
        std::vector<UnitData> records(kRecords);
        std::vector<size_t> hashes(kRecords);
        for (size_t r = 0; r < kRecords; ++r) {
            records[r].id = "p" + std::to_string(r);
            hashes[r] = hc.hashOf(r, records[r].id);
        }
        PersonIdIndex index;
        std::map<size_t, bool> stored;
        uint32_t seed = 12345;
        for (int step = 0; step < 3000; ++step) {
            seed = seed * 1103515245u + 12345u;
            const size_t r = (seed >> 8) % kRecords;
            // Inserts outweigh erases early, so that the table grows, and erases later empty it.
            const bool add = (seed >> 20) % 100 < (step < 1500 ? 70u : 30u);
            if (add) {
                index.insert(hashes[r], &records[r]);
                stored[r] = true;
            } else {
                index.erase(hashes[r], &records[r]);
                stored.erase(r);
            }
            ASSERT_EQ(index.size(), stored.size()) << hc.name << " step " << step;
            for (size_t q = 0; q < kRecords; ++q) {
                UnitData* const expected = stored.count(q) ? &records[q] : nullptr;
                ASSERT_EQ(index.find(records[q].id, hashes[q]), expected)
                    << hc.name << " step " << step << ": " << records[q].id;
            }
        }
    }
}

// A record renamed by hand no longer answers to its old id, nor to the new one under the old hash;
// one put in again under the same id takes the slot over.
TEST(PersonIdIndex, AnswersOnlyToTheRecordsOwnId) {
    UnitData a, b;
    a.id = "alpha";
    b.id = "alpha";
    PersonIdIndex index;
    const size_t h = PersonIdIndex::hashOf("alpha");
    index.insert(h, &a);
    EXPECT_EQ(index.find("alpha", h), &a);
    a.id = "beta";
    EXPECT_EQ(index.find("alpha", h), nullptr);
    EXPECT_EQ(index.find("beta", PersonIdIndex::hashOf("beta")), nullptr);
    a.id = "alpha";
    index.insert(h, &b);
    EXPECT_EQ(index.size(), 1u);
    EXPECT_EQ(index.find("alpha", h), &b);
    index.erase(h, &a);
    EXPECT_EQ(index.find("alpha", h), &b);
    index.erase(h, &b);
    EXPECT_EQ(index.size(), 0u);
    EXPECT_EQ(index.find("alpha", h), nullptr);
}

} // namespace
