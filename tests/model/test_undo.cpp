// Undo snapshots: independent copies, repeated restores, the id counter kept.

#include "ZlfSamples.h"
#include "model/DAction.h"

#include <gtest/gtest.h>

using namespace vantrix;
using namespace zlfsamples;

namespace {

// Elements compared through their file bytes, ids and selection numbers.
void ExpectSameMaps(const DPaper& paper, const ElementMap& a, const ElementMap& b) {
    ASSERT_EQ(a.size(), b.size());
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        EXPECT_EQ(ia->first, ib->first);
        EXPECT_EQ(ia->second->GetId(), ib->second->GetId());
        EXPECT_EQ(ia->second->selection, ib->second->selection);
        EXPECT_NE(ia->second.get(), ib->second.get());
    }
    EXPECT_EQ(Encode(paper, a), Encode(paper, b));
}

TEST(Undo, RestoringTwiceGivesEqualMapsAndLeavesTheSnapshotAlone) {
    DPaper paper;
    FillPaper(paper);
    ElementMap map;
    FillAllKinds(paper, map);
    map.begin()->second->selection = 2;
    const QByteArray original = Encode(paper, map);

    DAction action(5, 3);
    action.TakeSnapshot(paper, map);
    EXPECT_EQ(action.position, 5);
    EXPECT_EQ(action.actionCode, 3);
    ASSERT_EQ(action.elements.size(), map.size());

    // Edit after the snapshot: the snapshot does not follow.
    map.erase(map.begin());
    for (auto& [id, e] : map)
        if (auto* label = dynamic_cast<DLabel*>(e.get()))
            label->text = QStringLiteral("changed");
    paper.labelWidth = 1;
    auto extra = std::make_unique<DLine>(&paper, QPoint(), QPoint(1, 1));
    const int extraId = extra->GetId();
    map[extraId] = std::move(extra);

    ElementMap first, second;
    DPaper firstPaper = paper, secondPaper = paper;
    action.Restore(firstPaper, first);
    action.Restore(secondPaper, second);
    ExpectSameMaps(paper, first, second);
    EXPECT_EQ(Encode(firstPaper, first), original);
    EXPECT_EQ(first.begin()->second->selection, 2);
    EXPECT_EQ(firstPaper.labelWidth, 6500);

    // Restoring into the live map replaces everything; the counter stays ahead.
    action.Restore(paper, map);
    EXPECT_EQ(Encode(paper, map), original);
    EXPECT_EQ(paper.nextElementId, extraId);
    EXPECT_EQ(map.count(extraId), 0u);
    auto next = std::make_unique<DLine>(&paper, QPoint(), QPoint());
    EXPECT_EQ(next->GetId(), extraId + 1);
}

TEST(Undo, EmptySnapshotEmptiesTheMapAndKeepsTheCounter) {
    DPaper paper;
    DAction action;
    action.TakeSnapshot(paper, ElementMap{});

    DPaper live;
    FillPaper(live);
    ElementMap map;
    FillAllKinds(live, map);
    const int counter = live.nextElementId;
    action.Restore(live, map);
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(live.labelWidth, 0);
    EXPECT_TRUE(live.labelId.isEmpty());
    EXPECT_EQ(live.nextElementId, counter);
}

TEST(Undo, SelectionFrameIsLeftOut) {
    DPaper paper;
    ElementMap map;
    AddLine(paper, map);
    auto sel = std::make_unique<DSelect>(&paper, QPoint(), QPoint(3, 3));
    map[sel->GetId()] = std::move(sel);
    DAction action;
    action.TakeSnapshot(paper, map);
    EXPECT_EQ(action.elements.size(), 1u);
}

TEST(Undo, PicturesAndPathsAreSharedAndOutliveTheSnapshot) {
    DPaper paper;
    ElementMap map;
    auto* image = AddImage(paper, map, QString());
    auto* icon = AddPath(paper, map);
    auto* code = AddBarcode2D(paper, map, QString());
    const QImage* picture = image->picture.get();
    const PathPointList* points = icon->path.get();
    const QImage* logo = code->logo.get();
    const QImage expected = *picture;

    auto action = std::make_unique<DAction>();
    action->TakeSnapshot(paper, map);
    map.clear(); // the edit deletes every element
    action->Restore(paper, map);
    auto* restored = dynamic_cast<DImage*>(map.at(1).get());
    auto* restoredIcon = dynamic_cast<DPath*>(map.at(2).get());
    auto* restoredCode = dynamic_cast<DBarcode2D*>(map.at(3).get());
    ASSERT_TRUE(restored && restoredIcon && restoredCode);
    EXPECT_EQ(restored->picture.get(), picture);
    EXPECT_EQ(restoredIcon->path.get(), points);
    EXPECT_EQ(restoredCode->logo.get(), logo);

    action.reset(); // the snapshot is dropped from the undo list
    EXPECT_EQ(*restored->picture, expected);
    EXPECT_EQ(restoredIcon->path->size(), 5u);
    EXPECT_FALSE(restoredCode->logo->isNull());
}

TEST(Undo, RestoredBarcodeHasFreshBars) {
    DPaper paper;
    ElementMap map;
    auto* bar = AddBarcode(paper, map, QString());
    const int32_t width = bar->width;
    const int32_t id = bar->GetId();
    ASSERT_GT(width, 0);
    DAction action;
    action.TakeSnapshot(paper, map);
    // A stale copy in the snapshot: its width no longer follows its bars.
    dynamic_cast<DBarcode&>(*action.elements.front()).width = 1;
    action.Restore(paper, map);
    auto* back = dynamic_cast<DBarcode*>(map.at(id).get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, width);
}

} // namespace
