// TAdvHintInfo: copying between hint infos, owned notes and picture, unrelated sources.
#include "office/AdvHintInfo.h"

#include "vcl/Graphics.h"

#include <gtest/gtest.h>

namespace {
// Assigns a blank w by h bitmap into the picture, which leaves it non-empty with those dimensions;
// the width check in the copy test relies on this.
void LoadSmallBitmap(TGDIPPicture* p, int w, int h) {
    TBitmap bmp;
    bmp.SetSize(w, h);
    p->Assign(&bmp);
}
} // namespace

TEST(AdvHintInfo, StartsEmpty) {
    TAdvHintInfo info;
    EXPECT_TRUE(info.GetTitle().empty());
    EXPECT_EQ(info.GetNotes()->Count(), 0);
    EXPECT_TRUE(info.GetPicture()->GetEmpty());
    EXPECT_FALSE(info.GetShowHelp());
}

TEST(AdvHintInfo, AssignCopiesEveryPartIntoTheOwnedObjects) {
    TAdvHintInfo source;
    source.SetTitle("Capture");
    source.GetNotes()->Add("Starts a recording");
    source.GetNotes()->Add("Press again to stop");
    LoadSmallBitmap(source.GetPicture(), 5, 6);
    source.SetShowHelp(true);

    TAdvHintInfo target;
    // The owned notes and picture are captured before Assign so the checks below can show that
    // Assign fills these same objects instead of swapping in new ones.
    TStringList* notes = target.GetNotes();
    TGDIPPicture* picture = target.GetPicture();
    target.Assign(&source);
    EXPECT_EQ(target.GetTitle(), "Capture");
    EXPECT_EQ(target.GetNotes(), notes);
    EXPECT_EQ(target.GetPicture(), picture);
    ASSERT_EQ(notes->Count(), 2);
    EXPECT_EQ(notes->Get(1), "Press again to stop");
    EXPECT_EQ(picture->Bytes(), source.GetPicture()->Bytes());
    EXPECT_EQ(picture->GetWidth(), 5);
    EXPECT_TRUE(target.GetShowHelp());
}

TEST(AdvHintInfo, EmptySourcePictureLeavesTargetPictureEmptyAndFiresOnce) {
    TAdvHintInfo source, target;
    LoadSmallBitmap(target.GetPicture(), 3, 3);
    int changes = 0;
    // The handler is attached after the 3 by 3 load, so only changes made by Assign are counted;
    // exactly one is expected when the empty source picture clears it.
    target.GetPicture()->OnChange = [&](TObject*) { ++changes; };
    target.Assign(&source);
    EXPECT_TRUE(target.GetPicture()->GetEmpty());
    EXPECT_EQ(changes, 1);
}

TEST(AdvHintInfo, AssignFromAnotherClassChangesNothing) {
    TAdvHintInfo target;
    target.SetTitle("kept");
    TFont font;
    // A font is not a hint info and nullptr is no source at all; both calls must return quietly
    // with the title left as it was.
    EXPECT_NO_THROW(target.Assign(&font));
    EXPECT_NO_THROW(target.Assign(nullptr));
    EXPECT_EQ(target.GetTitle(), "kept");
}

TEST(AdvHintInfo, SettersCopyIntoTheOwnedObjects) {
    TAdvHintInfo info;
    TStringList lines;
    lines.Add("one");
    TStringList* owned = info.GetNotes();
    // The pointer checks after each setter show the content is copied into the objects the info
    // already owns.
    info.SetNotes(&lines);
    EXPECT_EQ(info.GetNotes(), owned);
    EXPECT_EQ(owned->Get(0), "one");
    TGDIPPicture pic;
    LoadSmallBitmap(&pic, 2, 2);
    TGDIPPicture* ownedPicture = info.GetPicture();
    info.SetPicture(&pic);
    EXPECT_EQ(info.GetPicture(), ownedPicture);
    EXPECT_FALSE(ownedPicture->GetEmpty());
}
