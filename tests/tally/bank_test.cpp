// The bank as a whole: creation and slot growth, the writers' index rules,
// tags, attached values, empty, reset, duplicate and accord.
#include "tally/bank_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// A fresh bank already has one slot, holding an empty integer reading with room for one element
// and no tag or attachment.
TEST(TallyBank, NewBankHoldsOneEmptyIntegerSlot)
{
    Bank b = newBank();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->objKind, QX_KIND_READING_BANK);
    EXPECT_EQ(b->size, 1);
    EXPECT_EQ(qrdGetCount(b.get()), 0);
    const QxReading *r = b->pTallyArray[0];
    EXPECT_EQ(r->type, ELEM_INTEGER);
    EXPECT_EQ(r->nArraySize, 1);
    EXPECT_EQ(r->nUsed, 0);
    EXPECT_STREQ(r->tag, "");
    EXPECT_EQ(r->attachData, nullptr);
}

TEST(TallyBank, AppendsGrowTheSlotArrayOneAtATime)
{
    Bank b = newBank();
    // Kept to show that the pre-made reading is reused and never moved.
    QxReading *first = b->pTallyArray[0];
    // The spare slot is used first: the reading there is the one answered.
    EXPECT_EQ(handle(qrdSetInteger(b.get(), 7, -1)), first);
    EXPECT_EQ(b->count, 1);
    EXPECT_EQ(b->size, 1);
    // Each further append adds exactly one slot, so size tracks count from 2 to 5.
    for (int i = 2; i <= 5; ++i) {
        QxReading *r = handle(qrdSetInteger(b.get(), i, -1));
        EXPECT_EQ(b->count, i);
        EXPECT_EQ(b->size, i);
        EXPECT_EQ(b->pTallyArray[i - 1], r);
    }
    // Growing the slot array leaves earlier readings at their addresses.
    EXPECT_EQ(b->pTallyArray[0], first);
    int32_t v = 0;
    ASSERT_EQ(qrdGetInteger(b.get(), &v, 4), 1);
    EXPECT_EQ(v, 5);
}

TEST(TallyBank, WriterIndexBeyondCountStoresNothingAndAnswersCount)
{
    Bank b = newBank();
    qrdSetInteger(b.get(), 1, -1);
    qrdSetInteger(b.get(), 2, -1);
    // A distinctive code that only a writer which got past its index check would clear.
    qxeSetLastError(-99);
    // Index 2 equals the count, which is not an append: nothing is stored and the answer is the
    // count, 2, instead of a handle.
    EXPECT_EQ(qrdSetDecimal(b.get(), 3.0, 2), 2);
    EXPECT_EQ(qrdSetInteger(b.get(), 3, 5), 2);
    EXPECT_EQ(qxGetLastError(), -99); // refused before the error is cleared
    EXPECT_EQ(b->count, 2);
    EXPECT_EQ(b->size, 2);
    // Reading 1 still holds its integer, so the refused decimal write changed nothing.
    EXPECT_EQ(qrdGetType(b.get(), 1), ELEM_INTEGER);
}

TEST(TallyBank, SameTypeWriteKeepsTheReadingOtherTypeReplacesIt)
{
    Bank b = newBank();
    int released = 0;
    QxReading *r = handle(qrdSetInteger(b.get(), 1, -1));
    // qrdSetTag answers 0 on success.
    ASSERT_EQ(qrdSetTag(b.get(), 0, "width"), 0);
    qrdSetAttach(b.get(), 0, &released, countRelease);
    const int32_t nine = 9;
    // Appends a second element so that keeping or dropping the element array is visible.
    ASSERT_EQ(qrdSetElemValue(b.get(), 0, -1, &nine, 4), 1);

    // Same type: element 0 changes, tag, attachment and element 1 stay.
    EXPECT_EQ(handle(qrdSetInteger(b.get(), 2, 0)), r);
    EXPECT_STREQ(qrdGetTag(b.get(), 0), "width");
    EXPECT_EQ(qrdGetAttach(b.get(), 0), &released);
    EXPECT_EQ(qrdGetElemCount(b.get(), 0), 2);
    EXPECT_EQ(released, 0);

    // Another type: a fresh reading, attachment released, tag empty.
    EXPECT_NE(qrdSetDecimal(b.get(), 2.5, 0), 0);
    // The old reading's attachment is released exactly once when the type changes.
    EXPECT_EQ(released, 1);
    EXPECT_EQ(qrdGetType(b.get(), 0), ELEM_DECIMAL);
    EXPECT_STREQ(qrdGetTag(b.get(), 0), "");
    EXPECT_EQ(qrdGetAttach(b.get(), 0), nullptr);
    EXPECT_EQ(qrdGetElemCount(b.get(), 0), 1);
    // The new reading starts with a capacity of one, so the appended element 1 is gone.
    EXPECT_EQ(b->pTallyArray[0]->nArraySize, 1);
    int32_t v;
    EXPECT_EQ(qrdGetInteger(b.get(), &v, 0), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_MISMATCH);
}

TEST(TallyBank, TagsAreBoundedAndFoundIgnoringCase)
{
    Bank b = newBank();
    qrdSetDecimal(b.get(), 1.0, -1);
    qrdSetDecimal(b.get(), 2.0, -1);
    // 32 characters is the longest tag accepted.
    const std::string max(32, 'x');
    EXPECT_EQ(qrdSetTag(b.get(), 0, max.c_str()), 0);
    EXPECT_EQ(qrdGetTag(b.get(), 0), std::string(max));
    // One character more is refused and leaves the tag empty.
    EXPECT_EQ(qrdSetTag(b.get(), 0, (max + "y").c_str()), -1);
    EXPECT_STREQ(qrdGetTag(b.get(), 0), "");
    const std::string huge(100000, 'z');
    EXPECT_EQ(qrdSetTag(b.get(), 0, huge.c_str()), -1);
    // A null tag is refused like an overlong one, and the tag stays empty.
    EXPECT_EQ(qrdSetTag(b.get(), 0, nullptr), -1);
    EXPECT_STREQ(qrdGetTag(b.get(), 0), "");

    EXPECT_EQ(qrdSetTag(b.get(), 1, "radius"), 0);
    // The match ignores case but must cover the whole tag; a prefix or a longer name gives -1.
    EXPECT_EQ(qrdFindIndex(b.get(), "RADIUS"), 1);
    EXPECT_EQ(qrdFindIndex(b.get(), "Radius"), 1);
    EXPECT_EQ(qrdFindIndex(b.get(), "radiu"), -1);
    EXPECT_EQ(qrdFindIndex(b.get(), "radiusx"), -1);
    EXPECT_EQ(qrdFindIndex(b.get(), huge.c_str()), -1);
    EXPECT_EQ(qrdFindIndex(b.get(), nullptr), -1);
    EXPECT_EQ(qrdFindIndex(b.get(), ""), 0); // reading 0's tag is empty

    // Out-of-range indices answer differently: a negative index answers the bank's address, and an
    // index at the count answers the count.
    EXPECT_EQ(qrdSetTag(b.get(), -1, "a"), reinterpret_cast<intptr_t>(b.get()));
    EXPECT_EQ(qrdSetTag(b.get(), 2, "a"), 2);
    EXPECT_EQ(qrdGetTag(b.get(), 2), nullptr);
    EXPECT_EQ(qrdGetTag(b.get(), -1), nullptr);
}

TEST(TallyBank, EmptyKeepsTypesAndTagsForReuse)
{
    Bank b = newBank();
    qrdSetString(b.get(), "first", -1);
    qrdSetTag(b.get(), 0, "name");
    QxReading *r = b->pTallyArray[0];
    // qrdEmpty answers the bank itself.
    EXPECT_EQ(qrdEmpty(b.get()), b.get());
    EXPECT_EQ(qrdGetCount(b.get()), 0);
    EXPECT_EQ(qrdGetTag(b.get(), 0), nullptr); // beyond the count now
    // Emptying drops the elements but keeps the reading object and its tag in the slot.
    EXPECT_EQ(r->nUsed, 0);
    EXPECT_STREQ(r->tag, "name");
    // Filling again in the same order reuses the reading and its tag; the
    // released string is not released a second time.
    EXPECT_EQ(handle(qrdSetString(b.get(), "second", -1)), r);
    // The tag survives, so a refill in the same order keeps the earlier tags.
    EXPECT_STREQ(qrdGetTag(b.get(), 0), "name");
    EXPECT_STREQ(qrdGetStringEx(b.get(), 0), "second");
}

TEST(TallyBank, ResetStartsAfreshAndReleasesAttachments)
{
    Bank b = newBank();
    int released = 0;
    // Four string readings, so the bank has four slots before the reset.
    for (int i = 0; i < 4; ++i)
        qrdSetString(b.get(), "s", -1);
    qrdSetAttach(b.get(), 2, &released, countRelease);
    EXPECT_EQ(qrdReset(b.get()), b.get());
    // The only attachment, on reading 2, is released exactly once.
    EXPECT_EQ(released, 1);
    // Reset goes back to the shape of a new bank: one slot holding an untagged integer reading.
    EXPECT_EQ(b->size, 1);
    EXPECT_EQ(b->count, 0);
    EXPECT_EQ(b->pTallyArray[0]->type, ELEM_INTEGER);
    EXPECT_STREQ(b->pTallyArray[0]->tag, "");
}

TEST(TallyBank, ResetElemEmptiesOneReading)
{
    Bank b = newBank();
    qrdSetString(b.get(), "keep", -1);
    qrdSetString(b.get(), "drop", -1);
    QxReading *r = b->pTallyArray[1];
    // Emptying one reading answers its handle and leaves the other readings' elements alone.
    EXPECT_EQ(handle(qrdResetElem(b.get(), 1)), r);
    EXPECT_EQ(qrdGetElemCount(b.get(), 1), 0);
    EXPECT_EQ(qrdGetElemCount(b.get(), 0), 1);
    // Same out-of-range answers as qrdSetTag: the bank's address for a negative index and the
    // count for index 2.
    EXPECT_EQ(qrdResetElem(b.get(), -3), reinterpret_cast<intptr_t>(b.get()));
    EXPECT_EQ(qrdResetElem(b.get(), 2), 2);
}

TEST(TallyAttach, ReleasedOnceAtDestroyAndNotOnReplace)
{
    // Separate counters, so each value's releases can be told apart.
    int a = 0, c = 0;
    {
        Bank b = newBank();
        qrdSetInteger(b.get(), 1, -1);
        // qrdSetAttach answers the reading's handle on success.
        EXPECT_EQ(handle(qrdSetAttach(b.get(), 0, &a, countRelease)), b->pTallyArray[0]);
        // Replacing the value hands the old one back to the caller.
        qrdSetAttach(b.get(), 0, &c, countRelease);
        EXPECT_EQ(qrdGetAttach(b.get(), 0), &c);
        // Index 1 equals the count of one reading, so nothing is attached and the answer is 1.
        EXPECT_EQ(qrdSetAttach(b.get(), 1, &a, countRelease), 1);
        EXPECT_EQ(qrdGetAttach(b.get(), 1), nullptr);
        // A value without a release function is never released.
        qrdSetInteger(b.get(), 2, -1);
        qrdSetAttach(b.get(), 1, &a, nullptr);
    }
    // a was neither released when replaced nor released later without a release function, while c
    // was released once when the bank was destroyed.
    EXPECT_EQ(a, 0);
    EXPECT_EQ(c, 1);
}

TEST(TallyAttach, DuplicatedValueIsReleasedOnceByTheLastHolder)
{
    int released = 0;
    Bank src = newBank();
    qrdSetInteger(src.get(), 1, -1);
    qrdSetAttach(src.get(), 0, &released, countRelease);
    // A null target makes qrdDuplicate create a new bank.
    Bank copy1(qrdDuplicate(src.get(), nullptr));
    Bank copy2(qrdDuplicate(copy1.get(), nullptr));
    ASSERT_TRUE(copy1 && copy2);
    EXPECT_EQ(qrdGetAttach(copy2.get(), 0), &released);
    // The copy carries the same release function as well as the same value.
    EXPECT_EQ(copy2->pTallyArray[0]->attachRelease, &countRelease);
    // Three banks hold one value. Destroying src and then copy2 releases nothing; only the last
    // holder, copy1, releases it.
    src.reset();
    copy2.reset();
    EXPECT_EQ(released, 0);
    copy1.reset();
    EXPECT_EQ(released, 1);

    // A holder that takes another value stops sharing: the others still
    // release the shared one, once.
    int other = 0;
    released = 0;
    Bank a = newBank();
    qrdSetInteger(a.get(), 1, -1);
    qrdSetAttach(a.get(), 0, &released, countRelease);
    Bank b(qrdDuplicate(a.get(), nullptr));
    // b now holds other instead of the shared value.
    qrdSetAttach(b.get(), 0, &other, countRelease);
    b.reset();
    // Destroying b releases only its own value; a is still holding the shared one.
    EXPECT_EQ(other, 1);
    EXPECT_EQ(released, 0);
    a.reset();
    EXPECT_EQ(released, 1);
}

// Compares two banks reading by reading: count, type, nUsed, optionally the tags, and the text
// qrdToString makes for each reading. The ASSERTs end the helper early, not the calling test.
static void expectSameContent(const QxReadingBank *a, const QxReadingBank *b, bool tags)
{
    ASSERT_EQ(a->count, b->count);
    for (int32_t i = 0; i < a->count; ++i) {
        const QxReading *x = a->pTallyArray[i], *y = b->pTallyArray[i];
        ASSERT_EQ(x->type, y->type) << i;
        EXPECT_EQ(x->nUsed, y->nUsed) << i;
        if (tags) {
            EXPECT_STREQ(x->tag, y->tag) << i;
        }
        char tx[256], ty[256];
        // qrdToString answers 1 on success, and 256 bytes hold every reading used in these tests.
        EXPECT_EQ(qrdToString(a, i, tx, sizeof tx), 1) << i;
        EXPECT_EQ(qrdToString(b, i, ty, sizeof ty), 1) << i;
        EXPECT_STREQ(tx, ty) << i;
    }
}

TEST(TallyDuplicate, CopiesEveryTypeIntoANewBank)
{
    Bank src = newBank();
    const uint8_t rgb[3] = {10, 20, 30};
    const float two[2] = {1.5f, -2.0f};
    // Filled twice in the same order, the second time one reading short,
    // so that one slot lies beyond the count.
    for (int round = 0; round < 2; ++round) {
        qrdSetString(src.get(), "text", -1);
        // Gives the string reading a second element, so its capacity grows beyond one.
        qrdSetElemValue(src.get(), 0, -1, "more", 0);
        qrdSetByte(src.get(), 200, -1);
        qrdSetOffset(src.get(), two, -1);
        qrdSetRgb(src.get(), rgb, -1);
        qrdSetLarge(src.get(), INT64_MAX, -1);
        if (round == 0) {
            qrdSetInteger(src.get(), 5, -1);
            qrdEmpty(src.get());
        }
    }
    // Reading 1 is the byte reading.
    qrdSetTag(src.get(), 1, "byte");
    ASSERT_EQ(src->count, 5);
    ASSERT_EQ(src->size, 6);

    Bank dst(qrdDuplicate(src.get(), nullptr));
    ASSERT_TRUE(dst);
    EXPECT_EQ(dst->objKind, QX_KIND_READING_BANK);
    EXPECT_EQ(dst->size, src->size);
    expectSameContent(src.get(), dst.get(), true);
    // The element capacity is copied, not only the used elements.
    EXPECT_EQ(dst->pTallyArray[0]->nArraySize, src->pTallyArray[0]->nArraySize);
    // Strings are copies, not shared pointers.
    EXPECT_NE(dst->pTallyArray[0]->pElemArray, src->pTallyArray[0]->pElemArray);
    EXPECT_NE(qrdGetStringEx(dst.get(), 0), qrdGetStringEx(src.get(), 0));
    // The slot beyond the count holds a new empty reading.
    const QxReading *spare = dst->pTallyArray[5];
    EXPECT_EQ(spare->type, ELEM_INTEGER);
    EXPECT_EQ(spare->nUsed, 0);
    EXPECT_STREQ(spare->tag, "");
}

TEST(TallyDuplicate, ReplacesAnExistingBankAndIgnoresItself)
{
    Bank src = newBank();
    qrdSetDecimal(src.get(), 1.25, -1);
    qrdSetTag(src.get(), 0, "d");
    Bank dst = newBank();
    int released = 0;
    // Six string readings give dst six slots, and reading 3 carries the attachment.
    for (int i = 0; i < 6; ++i)
        qrdSetString(dst.get(), "old", -1);
    qrdSetAttach(dst.get(), 3, &released, countRelease);
    EXPECT_EQ(qrdDuplicate(src.get(), dst.get()), dst.get());
    EXPECT_EQ(released, 1); // dst's old readings were destroyed
    // dst now has the source's single slot, not its own six.
    EXPECT_EQ(dst->size, 1);
    expectSameContent(src.get(), dst.get(), true);

    // Duplicating a bank onto itself answers the bank and leaves its decimal unchanged.
    EXPECT_EQ(qrdDuplicate(src.get(), src.get()), src.get());
    double v = 0;
    EXPECT_EQ(qrdGetDecimal(src.get(), &v, 0), 1);
    EXPECT_EQ(v, 1.25);
    // A null source answers null, and dst keeps its one reading.
    EXPECT_EQ(qrdDuplicate(nullptr, dst.get()), nullptr);
    EXPECT_EQ(dst->count, 1);
}

TEST(TallyAccord, CopiesElementsOfMatchingTypesOnly)
{
    Bank src = newBank();
    // src holds an integer reading with 7 elements, a string reading with 2 and a decimal reading
    // with 1.
    qrdSetInteger(src.get(), 1, -1);
    for (int32_t v : {2, 3, 4, 5, 6, 7})
        qrdSetElemValue(src.get(), 0, -1, &v, 4);
    qrdSetString(src.get(), "s0", -1);
    qrdSetElemValue(src.get(), 1, -1, "s1", 0);
    qrdSetDecimal(src.get(), 9.5, -1);
    qrdSetTag(src.get(), 0, "source");

    Bank dst = newBank();
    // dst holds integer, string and integer readings, so only positions 0 and 1 match the source's
    // types.
    qrdSetInteger(dst.get(), 100, -1);
    qrdSetString(dst.get(), "old", -1);
    qrdSetInteger(dst.get(), 100, -1); // differs from the source's decimal
    qrdSetTag(dst.get(), 0, "mine");

    // The answer is 3, the number of positions compared, although only two were copied; reading 2
    // differs in type and keeps its 100.
    EXPECT_EQ(qrdAccord(src.get(), dst.get()), 3);
    EXPECT_EQ(qrdGetElemCount(dst.get(), 0), 7);
    // The target's element storage grew from one element to hold all 7.
    EXPECT_GE(dst->pTallyArray[0]->nArraySize, 7);
    int32_t v = 0;
    ASSERT_EQ(qrdGetElemValue(dst.get(), 0, 6, &v, 4), 1);
    EXPECT_EQ(v, 7);
    EXPECT_STREQ(qrdGetTag(dst.get(), 0), "mine"); // tags are not copied
    char text[64];
    ASSERT_EQ(qrdToString(dst.get(), 1, text, sizeof text), 1);
    // A string reading renders as each element in quotes followed by ", ", which shows that "old"
    // was replaced by both source elements.
    EXPECT_STREQ(text, "\"s0\", \"s1\", ");
    ASSERT_EQ(qrdGetInteger(dst.get(), &v, 2), 1);
    EXPECT_EQ(v, 100);

    // Positions compared stop at the smaller count; a bank onto itself is
    // left alone.
    Bank one = newBank();
    qrdSetInteger(one.get(), 0, -1);
    // one has a single reading, so only position 0 is compared and the answer is 1.
    EXPECT_EQ(qrdAccord(src.get(), one.get()), 1);
    // Onto itself the call still answers 3, but the bank's elements are unchanged.
    EXPECT_EQ(qrdAccord(src.get(), src.get()), 3);
    EXPECT_EQ(qrdGetElemCount(src.get(), 0), 7);
    EXPECT_STREQ(qrdGetStringEx(src.get(), 1), "s0");
}

TEST(TallyBank, NullBankIsRefusedEverywhere)
{
    int32_t i = 0;
    int64_t l = 0;
    double d = 0;
    float f[4] = {};
    uint8_t rgb[3] = {};
    char text[8] = "x";
    qxDestroyReadingBank(nullptr);
    EXPECT_EQ(qrdReset(nullptr), nullptr);
    EXPECT_EQ(qrdEmpty(nullptr), nullptr);
    EXPECT_EQ(qrdGetCount(nullptr), 0);
    EXPECT_EQ(qrdGetType(nullptr, 0), -1);
    EXPECT_EQ(qrdGetElemCount(nullptr, 0), -1);
    EXPECT_EQ(qrdResetElem(nullptr, 0), 0);
    EXPECT_EQ(qrdFindIndex(nullptr, "a"), -1);
    EXPECT_EQ(qrdSetTag(nullptr, 0, "a"), -1);
    EXPECT_EQ(qrdGetTag(nullptr, 0), nullptr);
    EXPECT_EQ(qrdSetAttach(nullptr, 0, &i, nullptr), 0);
    EXPECT_EQ(qrdGetAttach(nullptr, 0), nullptr);
    EXPECT_EQ(qrdAccord(nullptr, nullptr), 0);
    EXPECT_EQ(qrdDuplicate(nullptr, nullptr), nullptr);
    EXPECT_EQ(qrdToString(nullptr, 0, text, sizeof text), 0);
    EXPECT_EQ(qrdSetElemValue(nullptr, 0, 0, &i, 4), 0);
    EXPECT_EQ(qrdGetElemValue(nullptr, 0, 0, &i, 4), 0);
    EXPECT_EQ(qrdSetInteger(nullptr, 1, -1), 0);
    // The writer marks a null bank with a bad-argument code.
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qrdSetString(nullptr, "a", -1), 0);
    EXPECT_EQ(qrdSetRect(nullptr, f, -1), 0);
    EXPECT_EQ(qrdGetInteger(nullptr, &i, 0), 0);
    EXPECT_EQ(qrdGetLarge(nullptr, &l, 0), 0);
    EXPECT_EQ(qrdGetDecimal(nullptr, &d, 0), 0);
    EXPECT_EQ(qrdGetRgb(nullptr, rgb, 0), 0);
    EXPECT_EQ(qrdGetString(nullptr, text, sizeof text, 0), 0);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qrdGetStringEx(nullptr, 0), nullptr);
    EXPECT_EQ(qxGetLastError(), QX_ERR_BAD_ARGUMENT);
    // None of the refused calls wrote into the text buffer.
    EXPECT_STREQ(text, "x");

    // A planted code separates the record calls: qrdSetRecord with a null bank leaves the code as
    // it was, and qrdGetRecord clears it to 0 while answering 0.
    qxeSetLastError(-5);
    qrdSetRecord(nullptr, 0, nullptr);
    EXPECT_EQ(qxGetLastError(), -5);
    EXPECT_EQ(qrdGetRecord(nullptr, 0, nullptr), 0);
    EXPECT_EQ(qxGetLastError(), 0);
}
