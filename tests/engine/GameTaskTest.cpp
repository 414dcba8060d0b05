#include "TestSprites.h"

#include "engine/GameTask.h"
#include "engine/ui/Actionable.h"
#include "engine/ui/NoDeletedObject.h"

#include <gtest/gtest.h>

namespace {

class Actor : public Actionable {
  public:
    Actor(int* deletions, bool ownedElsewhere = false) : deletions_(deletions), owned_(ownedElsewhere) {}
    ~Actor() override { ++*deletions_; }
    bool isOwnedElsewhere() const override { return owned_; }

  private:
    int* deletions_;
    bool owned_;
};

TEST(GameTask, RemovedActorsAreDeletedAtTheStageEndUnlessOwnedElsewhere) {
    int deleted = 0;
    GameTask task;
    auto* a = new Actor(&deleted);
    Actor owned(&deleted, true);
    auto* b = new Actor(&deleted);
    task.addActor(a);
    task.addActor(&owned);
    task.addActor(b);
    task.removeActor(a, true);
    task.removeActor(a, true);
    task.removeActor(&owned, true);
    task.removeActor(b, false);
    EXPECT_TRUE(task.pendingList().empty());
    EXPECT_EQ(deleted, 0);
    task.deleteAtStageEnd(b);
    task.deleteAtStageEnd(b);
    task.deleteAtStageEnd(a); // on both lists
    task.deleteStageObjects();
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(task.disposalList().empty());
    EXPECT_TRUE(task.stageEndList().empty());
}

} // namespace
