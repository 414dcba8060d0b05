// The world's index of troop leaders agrees with a walk over every person, whatever happened to the
// persons map and its records.
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/MemberSet.h"
#include "gamedata/SaveFile.h"
#include "gamedata/UnitData.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One class is enough, because every person in these tests is created from grunt and then renamed.
const char* const kLeaderWorld = R"(
class grunt
{
	race = human
	hp = 10
}
)";

// Null entries print as "(none)" so that a missing leader shows in the failure message.
std::vector<std::string> idsOf(const std::vector<UnitData*>& persons) {
    std::vector<std::string> ids;
    for (const UnitData* p : persons)
        ids.push_back(p ? p->id : "(none)");
    return ids;
}

// What the walks over every person found before the index.
std::vector<UnitData*> walkedLeaders(const GameData& data, bool actorsOnly) {
    // Leaders come in the persons map's key order, which is the order the index is expected to
    // match.
    std::vector<UnitData*> out;
    for (const auto& [id, p] : data.persons) {
        if (p->isLeader && (!actorsOnly || p->isActor))
            out.push_back(p.get());
    }
    return out;
}

// A leader counts as its own leader. Otherwise the first leader in map order whose troopMembers
// name the person wins, and nullptr is returned if none does.
UnitData* walkedLeaderOf(const GameData& data, const UnitData& person) {
    if (person.isLeader)
        return const_cast<UnitData*>(&person);
    for (const auto& [id, p] : data.persons) {
        if (!p->isLeader)
            continue;
        for (const std::string& member : p->troopMembers) {
            if (member == person.id)
                return p.get();
        }
    }
    return nullptr;
}

// Copies getLeaders' values in the order it gives them.
std::vector<UnitData*> indexed(const GameData& data) {
    std::vector<UnitData*> out;
    for (const auto& [id, p] : data.getLeaders())
        out.push_back(p);
    return out;
}

// Checks the index, the actor-leader list and count, and getLeader for every mapped person and
// every outside record, each against a fresh walk. Failures are labelled with the step name.
void expectAgrees(const GameData& data, const std::vector<const UnitData*>& others, const std::string& step) {
    EXPECT_EQ(idsOf(indexed(data)), idsOf(walkedLeaders(data, false))) << step;
    EXPECT_EQ(idsOf(data.getActorLeaders()), idsOf(walkedLeaders(data, true))) << step;
    EXPECT_EQ(data.countActorLeaders(), static_cast<int32_t>(walkedLeaders(data, true).size())) << step;
    for (const auto& [id, p] : data.persons)
        EXPECT_EQ(p->getLeader(), walkedLeaderOf(data, *p)) << step << ": " << id;
    for (const UnitData* p : others)
        EXPECT_EQ(p->getLeader(), walkedLeaderOf(data, *p)) << step << ": " << p->id << " outside the map";
}

struct LeaderWorld {
    std::unique_ptr<gdtest::World> w = gdtest::load(kLeaderWorld);
    // w is declared before data, so this reference is bound only after the world exists.
    GameData& data = *w->data;
    // Records outside the map whose leader is asked for too.
    std::vector<const UnitData*> others;

    // Creates a grunt and renames it. The rename must succeed, so ids within one world must be
    // distinct. The flags are then set by plain assignment, which the index is expected to notice.
    UnitData& add(const std::string& id, bool leader, bool actor, std::vector<std::string> members = {}) {
        UnitData* p = data.createPerson("grunt", false, false);
        EXPECT_TRUE(data.renamePerson(*p, id)) << id;
        p->isLeader = leader;
        p->isActor = actor;
        p->troopMembers = std::move(members);
        return *p;
    }
    UnitData& at(const std::string& id) { return *data.findPerson(id); }

    // A save image needs a header, so the header is written to a stream first and its bytes are
    // passed to buildSaveImage.
    std::vector<uint8_t> saveImage() {
        SaveOutStream header;
        writeSaveHeader(header, data.makeSaveHeader());
        return data.buildSaveImage(header.bytes.data(), header.position());
    }
};

// "f" and "g" share "m2", so the map's order picks its leader; "a" leads none.
void buildTroops(LeaderWorld& t) {
    t.add("m1", false, true);
    t.add("m2", false, true);
    t.add("m3", false, false);
    t.add("a", true, false);
    t.add("b", true, true, {"m1"});
    t.add("d", true, true, {"m3"});
    t.add("g", true, true, {"m2", "m3"});
    t.add("f", true, true, {"m1", "m2"});
}

// A named change to the world. Each one is applied in turn to the same world, so later steps see
// what earlier ones did.
struct LeaderStep {
    const char* name;
    std::function<void(LeaderWorld&)> run;
};

// Later steps rely on records that earlier ones left behind, such as zz and e, so the order
// matters.
const LeaderStep kLeaderSteps[] = {
    {"created", [](LeaderWorld&) {}},
    {"member made leader", [](LeaderWorld& t) { t.at("m1").isLeader = true; }},
    {"leader unset", [](LeaderWorld& t) { t.at("b").isLeader = false; }},
    {"set twice and unset twice",
     [](LeaderWorld& t) {
         // Assigning the same value again must not count a record twice in the index.
         t.at("m3").isLeader = true;
         t.at("m3").isLeader = true;
         t.at("d").isLeader = false;
         t.at("d").isLeader = false;
     }},
    {"actor toggles",
     [](LeaderWorld& t) {
         t.at("a").isActor = true;
         t.at("d").isActor = false;
     }},
    {"flag copied from another record",
     [](LeaderWorld& t) {
         // A flag copied from another record must be noticed just like a literal assignment.
         t.at("m1").isLeader = t.at("a").isLeader;
         t.at("a").isLeader = t.at("m2").isLeader;
     }},
    {"leader deleted", [](LeaderWorld& t) { t.data.deletePerson(&t.at("b")); }},
    {"leader deleted while walking",
     [](LeaderWorld& t) { t.data.deletePerson(t.data.persons.find("d")); }},
    {"deleted while held, then set",
     [](LeaderWorld& t) {
         // Holding keeps deleted records alive, so gone can still be changed, and asked for its
         // leader, after deletePerson.
         t.data.holdDeletedPersons();
         UnitData& gone = t.at("a");
         t.data.deletePerson(&gone);
         gone.isLeader = false;
         gone.isLeader = true;
         t.others.push_back(&gone);
     }},
    {"held ones released",
     [](LeaderWorld& t) {
         // others is cleared before the release, so no pointer to a released record is checked
         // afterwards.
         t.others.clear();
         t.data.releaseDeletedPersons();
     }},
    {"copies",
     [](LeaderWorld& t) {
         // A copy outside the map and a temporary person, both set as leaders, must not enter the
         // index.
         auto copy = std::make_unique<UnitData>(t.at("f"));
         copy->id = "c_copy";
         copy->isLeader = false;
         copy->isLeader = true;
         UnitData scratch;
         t.data.makeTempPerson("grunt", false, scratch);
         scratch.isLeader = true;
         // Copy-assigned onto a record in the map: the record's own world hears of it.
         UnitData other = t.at("m3");
         other.isLeader = false;
         t.at("m3") = other;
     }},
    {"renamed ahead and behind",
     [](LeaderWorld& t) {
         // The renames move records to either end of the map's order. Renaming onto a taken id
         // fails, while renaming onto the record's own id succeeds.
         EXPECT_TRUE(t.data.renamePerson(t.at("g"), "0g"));
         EXPECT_TRUE(t.data.renamePerson(t.at("m1"), "zz"));
         EXPECT_FALSE(t.data.renamePerson(t.at("zz"), "0g"));
         EXPECT_TRUE(t.data.renamePerson(t.at("zz"), "zz"));
     }},
    {"added", [](LeaderWorld& t) { t.add("e", true, true, {"m3"}); }},
    {"record added from outside",
     [](LeaderWorld& t) {
         auto record = std::make_unique<UnitData>(t.at("e"));
         record->id = "a2";
         // addPerson returns non-null for a new id and nullptr when the id is already in the map,
         // as with this second copy of e.
         ASSERT_NE(t.data.addPerson(std::move(record)), nullptr);
         auto taken = std::make_unique<UnitData>(t.at("e"));
         EXPECT_EQ(t.data.addPerson(std::move(taken)), nullptr);
     }},
    {"saved and loaded",
     [](LeaderWorld& t) {
         // e is unset after saving, so the load must bring back its leader flag.
         const std::vector<uint8_t> image = t.saveImage();
         t.at("e").isLeader = false;
         t.data.loadSaveImage(image);
     }},
    {"changed after the load",
     [](LeaderWorld& t) {
         t.at("m2").isLeader = true;
         t.at("e").isActor = false;
     }},
    {"map emptied and filled by hand",
     [](LeaderWorld& t) {
         // The map is rebuilt directly, bypassing GameData's calls, and the index must still agree
         // with it.
         std::vector<std::unique_ptr<UnitData>> copies;
         for (const auto& [id, p] : t.data.persons)
             copies.push_back(std::make_unique<UnitData>(*p));
         t.data.persons.clear();
         for (auto& copy : copies) {
             const std::string id = copy->id;
             t.data.persons.emplace(id, std::move(copy));
         }
     }},
    {"changed after the hand fill", [](LeaderWorld& t) { t.at("m3").isLeader = true; }},
    {"record taken out by hand and kept",
     [](LeaderWorld& t) {
         // The extracted node owns e outside the map. The index is queried while e is out, and the
         // node is destroyed at the end of the step.
         auto node = t.data.persons.extract("e");
         node.mapped()->isLeader = false;
         t.data.getLeaders();
         node.mapped()->isLeader = true;
         t.at("zz").isLeader = false;
     }},
    {"new scenario",
     [](LeaderWorld& t) {
         // buildTroops needs its ids to be free again after startScenario, since each of its
         // renames must succeed.
         t.data.startScenario("");
         buildTroops(t);
     }},
};

TEST(LeaderIndex, AgreesWithAWalkOverEveryPerson) {
    LeaderWorld t;
    buildTroops(t);
    // Agreement is checked after every step, not only at the end.
    for (const LeaderStep& step : kLeaderSteps) {
        step.run(t);
        expectAgrees(t.data, t.others, step.name);
    }
}

// Persons are found by id through an index of their own; it answers as the map does, for every id
// a step made or took away.
TEST(LeaderIndex, PersonsFoundByIdAsTheMapHoldsThem) {
    LeaderWorld t;
    buildTroops(t);
    // nobody and the empty id are never in the map, so findPerson must give nullptr for them
    // throughout.
    std::set<std::string> seen{"nobody", ""};
    for (const LeaderStep& step : kLeaderSteps) {
        // Ids are collected both before and after each step, so ids that a step removes are still
        // checked.
        for (const auto& [id, p] : t.data.persons)
            seen.insert(id);
        step.run(t);
        for (const auto& [id, p] : t.data.persons)
            seen.insert(id);
        for (const std::string& id : seen) {
            const auto it = t.data.persons.find(id);
            UnitData* const inMap = it == t.data.persons.end() ? nullptr : it->second.get();
            EXPECT_EQ(t.data.findPerson(id), inMap) << step.name << ": " << id;
        }
    }
    // A key changed by hand in the map, twice, and back.
    UnitData& moved = t.at("m1");
    // The node's key and the record's id are changed together, and only the current key may find
    // the record.
    for (const char* key : {"hand1", "hand2", "m1"}) {
        auto node = t.data.persons.extract(moved.id);
        node.key() = key;
        moved.id = key;
        t.data.persons.insert(std::move(node));
        for (const char* id : {"m1", "hand1", "hand2"})
            EXPECT_EQ(t.data.findPerson(id), std::string_view(id) == key ? &moved : nullptr) << key << ": " << id;
    }
}

// A spot's member set keeps the records its ids named when they were looked up; whatever a step
// did to the persons map or its records, it gives what a look-up by id gives now (a record it
// kept past its destruction would also show under the address sanitizer).
TEST(LeaderIndex, MemberSetsGiveTheRecordsALookUpFinds) {
    LeaderWorld t;
    buildTroops(t);
    MemberSet members;
    // Compares the record kept for each id with a fresh look-up by that id.
    const auto expectSame = [&](const std::string& when) {
        for (auto it = members.begin(); it != members.end(); ++it)
            EXPECT_EQ(members.record(it, t.data), t.data.findPerson(*it)) << when << ": " << *it;
    };
    for (const LeaderStep& step : kLeaderSteps) {
        for (const auto& [id, p] : t.data.persons)
            members.insert(id);
        // nobody never names a record, so its kept record must match a failed look-up.
        members.insert(std::string("nobody"));
        expectSame(std::string(step.name) + " (before)");
        step.run(t);
        expectSame(step.name);
    }
    // A record given another id in place, and a key changed by hand.
    for (const auto& [id, p] : t.data.persons)
        members.insert(id);
    expectSame("refilled");
    // Assigning a copy with another id changes the record's id while the map key stays as it was.
    UnitData& renamed = *t.data.persons.begin()->second;
    UnitData other = renamed;
    other.id = "given";
    renamed = other;
    members.insert(std::string("given"));
    expectSame("assigned another id");
    // The key and the id are changed by hand, as in the previous test.
    UnitData& moved = t.at("m3");
    auto node = t.data.persons.extract(moved.id);
    node.key() = "hand";
    moved.id = "hand";
    t.data.persons.insert(std::move(node));
    members.insert(std::string("hand"));
    expectSame("key changed by hand");
}

// A copy of a leader stays outside the index. Unsetting the copy's flag leaves the original
// indexed, and setting it later does not add the copy.
TEST(LeaderIndex, CopiesAreNotIndexed) {
    LeaderWorld t;
    UnitData& leader = t.add("a", true, true);
    UnitData copy = leader;
    copy.isLeader = false;
    EXPECT_EQ(idsOf(indexed(t.data)), std::vector<std::string>{"a"});
    EXPECT_TRUE(leader.isLeader);
    // makeFkeyTempPerson may give nullptr, so the flag is set only when a record comes back.
    UnitData* shared = t.data.makeFkeyTempPerson(leader, false);
    if (shared)
        shared->isLeader = false;
    copy.isLeader = true;
    leader.isLeader = false;
    EXPECT_TRUE(indexed(t.data).empty());
    EXPECT_TRUE(copy.isLeader);
}

// The world goes first: records it held, or that outlive it as copies, leave nothing behind.
TEST(LeaderIndex, WorldDestroyedBeforeTheRecordsItHeld) {
    // The copy is created before the world and kept past its end.
    auto copy = std::make_unique<UnitData>();
    {
        LeaderWorld t;
        buildTroops(t);
        // The deleted leader is still held when the world is destroyed, and the copy was assigned
        // from a record in the map.
        t.data.holdDeletedPersons();
        t.data.deletePerson(&t.at("b"));
        *copy = t.at("f");
    }
    // Changing the copy after the world is gone must act on the copy alone.
    copy->isLeader = false;
    EXPECT_FALSE(copy->isLeader);
}

} // namespace
