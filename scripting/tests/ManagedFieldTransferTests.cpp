// The managed field walk over fixture script instances: which fields take part, their byte and
// type-tree forms, nesting, references and the objects every pass fills in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/serialize/PPtrRemapTransfer.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/math/AnimationCurve.h"
#include "foundation/math/Gradient.h"
#include "scripting/GUIStyleSerialization.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/tests/ManagedTransferTestSupport.h"

using namespace transfer_test;

namespace
{
// The native record the managed object's first field points to.
template <class Record>
Record* NativeOf(ScriptingObjectPtr object, const char* field = "m_Ptr")
{
    // The field offset is added to the object's own address, so `object` must not be null. The
    // memcpy copies just the pointer, not the record, and the caller has to name the right Record
    // type because nothing checks it.
    Record* record = nullptr;
    std::memcpy(&record, reinterpret_cast<char*>(object) + mono_field_get_offset(Field(object, field)), sizeof(record));
    return record;
}

// The script's own text for its fields, which lets one string comparison cover many fields at
// once.
std::string Describe(ScriptingObjectPtr object)
{
    return ToText(Call(object, "Describe"));
}

// A filled AllFields instance whose references name `target`, with native record values set.
ScriptingObjectPtr FilledAllFields(Object* target)
{
    ScriptingObjectPtr instance = NewInstance(ScriptClass("AllFields"));
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(target);
    // Fill has to come first: the lines below reach into the nested objects, arrays and lists and
    // dereference them without a check.
    Call(instance, "Fill", {wrapper});
    *GetRectOffsetField(GetObject(instance, "offset")) = RectOffset{1, 2, 3, 4};
    // The pointer leads to the record itself, so the assignments below change the style in place.
    GUIStyle* style = GetGUIStyleField(GetObject(instance, "style"));
    style->m_Name = "title";
    style->m_FontSize = 14;
    // A style names its background by instance ID, not by a managed reference. That makes it a
    // reference which the remap has to find inside a native record.
    style->m_States[3].background = target->GetInstanceID();
    *GetRectOffsetField(GetScriptingArrayElement(AsScriptingArray(GetObject(instance, "offsets")), 1)) =
        RectOffset{5, 6, 7, 8};
    // "styles" is a list, so its elements are reached through "_items"; "offsets" above is a plain
    // array.
    ScriptingObjectPtr styles = GetObject(instance, "styles");
    GetGUIStyleField(GetScriptingArrayElement(AsScriptingArray(GetObject(styles, "_items")), 0))->m_Name = "listed";
    AnimationCurve* curve = NativeOf<AnimationCurve>(GetObject(instance, "curve"));
    // The two keys differ in what they set: the first has explicit slopes, the second leaves them
    // at their defaults. The reading side checks one value from each.
    curve->AddKey(Keyframe(0.0f, 1.0f, 0.5f, -0.5f));
    curve->AddKey(Keyframe(2.0f, 3.0f));
    curve->SetPostWrapMode(kScriptWrapPingPong);
    const GradientColorKey keys[3] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 1, 0, 1), 0.5f},
                                      {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    // The gradient keeps its native pointer in a field of another name, so the default "m_Ptr"
    // does not apply.
    NativeOf<Gradient>(GetObject(instance, "gradient"), "nativeGradient")->SetColorKeys(keys, 3);
    return instance;
}
}

TEST(ManagedFieldTransfer, EveryFieldKindRoundTripsThroughWriteAndRead)
{
    ScriptingClassPtr klass = ScriptClass("AllFields");
    Object* target = NewTestObject();
    ScriptingObjectPtr source = FilledAllFields(target);
    // Guards the test itself: if Fill had no visible effect, a read that restored nothing could
    // still compare equal.
    ASSERT_NE(Describe(source), Describe(NewInstance(klass)));

    // Writing comes before the description is taken, because the write fills null object fields of
    // the source and the copy will have them filled too.
    const Bytes bytes = WriteFields(source, klass);
    // The write filled the null list of the first `inners` element; null strings come back empty.
    std::string expected = Describe(source);
    EXPECT_NE(expected.find("-123456"), std::string::npos);
    // The source still holds null strings where the copy will hold empty ones. Each pair rewrites
    // one such place in the expected text, with enough text around it to find the right spot.
    for (const auto& [before, after] : {std::pair<std::string, std::string>{"\"\";<null>;", "\"\";\"\";"},
                                        {"Inner[]{0,<null>,", "Inner[]{0,\"\","}})
    {
        // Must stop the test when the text is missing, since replace() throws for a position of
        // npos. Only the first match is rewritten.
        ASSERT_NE(expected.find(before), std::string::npos) << before;
        expected.replace(expected.find(before), before.size(), after);
    }
    ScriptingObjectPtr copy = NewInstance(klass);
    const ReadResult read = ReadFields(copy, klass, bytes);
    EXPECT_FALSE(read.error);
    EXPECT_EQ(read.consumed, bytes.size());
    EXPECT_EQ(Describe(copy), expected);
    EXPECT_EQ(GetValue<double>(copy, "precise"), 3.141592653589793);
    // The native records are compared one by one from here on, through the same accessors that
    // filled them.
    EXPECT_EQ(*GetRectOffsetField(GetObject(copy, "offset")), (RectOffset{1, 2, 3, 4}));
    const GUIStyle* style = GetGUIStyleField(GetObject(copy, "style"));
    EXPECT_EQ(style->m_Name, "title");
    EXPECT_EQ(style->m_FontSize, 14);
    EXPECT_EQ(style->m_States[3].background, target->GetInstanceID());
    EXPECT_EQ(*GetRectOffsetField(GetScriptingArrayElement(AsScriptingArray(GetObject(copy, "offsets")), 1)),
              (RectOffset{5, 6, 7, 8}));
    ScriptingObjectPtr styles = GetObject(copy, "styles");
    EXPECT_EQ(GetGUIStyleField(GetScriptingArrayElement(AsScriptingArray(GetObject(styles, "_items")), 0))->m_Name,
              "listed");
    const AnimationCurve* curve = NativeOf<AnimationCurve>(GetObject(copy, "curve"));
    // Asserted because the lines below index keys 0 and 1.
    ASSERT_EQ(curve->GetKeyCount(), 2);
    EXPECT_EQ(curve->GetKey(0).outSlope, -0.5f);
    EXPECT_EQ(curve->GetKey(1).value, 3.0f);
    EXPECT_EQ(curve->GetPostWrapMode(), kScriptWrapPingPong);
    // Compares the whole records byte for byte, so all of the gradient's state counts and not just
    // the three colour keys set above.
    EXPECT_EQ(std::memcmp(NativeOf<Gradient>(GetObject(copy, "gradient"), "nativeGradient"),
                          NativeOf<Gradient>(GetObject(source, "gradient"), "nativeGradient"), sizeof(Gradient)),
              0);
    // References resolve to the one wrapper of their object.
    EXPECT_EQ(GetObject(copy, "asset"), GetOrCreateScriptingWrapper(target));

    // Written again, the copy gives the same bytes; its type tree describes exactly these bytes.
    EXPECT_EQ(WriteFields(copy, klass), bytes);
    const TypeTree tree = FieldTree(copy, klass);
    const std::string dump = Dump(tree, bytes);
    // The escapes are the two UTF-8 bytes of one letter. The hex escape ends at the "l", which is
    // not a hex digit.
    EXPECT_NE(dump.find("text (string) = \"h\xc3\xa9llo\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("asset (PPtr<$FixtureAsset>)"), std::string::npos) << dump;
    EXPECT_NE(dump.find("  curve (AnimationCurve)\n    m_Curve (vector) [2]\n      data (Keyframe)\n"), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("  gradient (GradientNEW)\n    key0 (ColorRGBA)\n"), std::string::npos) << dump;

    // Kinds the walk leaves out have no node.
    for (const char* skipped : {"skippedLong", "skippedShort", "skippedChar", "skippedUInt", "skippedObject",
                                "skippedDelegate", "skippedDoubles", "skippedJagged",
                                "skippedDictionary", "skippedBounds"})
        EXPECT_EQ(tree.FindByPath(skipped), nullptr) << skipped;
    // A path that must be found, which shows that the lookups above return null for absent nodes
    // and not because of how paths are written.
    EXPECT_NE(tree.FindByPath("innerList.Array.data.values"), nullptr);
    // A field of the script's own class is stored as a reference, not as a nested object, so the
    // walk does not descend into it.
    EXPECT_EQ(tree.FindByPath("selfReference")->m_Type, "PPtr<$AllFields>");
    // Deleted only at the end: the ID and wrapper comparisons above need the object to be alive.
    DeleteObject(target);
}

TEST(ManagedFieldTransfer, BoolIsPaddedSoTheNextIntIsAlignedAndDoubleIsNot)
{
    ScriptingClassPtr klass = ScriptClass("BoolThenInt");
    ScriptingObjectPtr instance = NewInstance(klass);
    SetValue<uint8_t>(instance, "flag", 1);
    // Four different bytes make the order visible: the value is stored lowest byte first, as 04 03
    // 02 01.
    SetValue<int32_t>(instance, "number", 0x01020304);
    SetValue<double>(instance, "precise", 1.5);
    SetObject(instance, "text", AsScriptingObject(CreateScriptingString("ab")));

    Bytes precise(8);
    const double value = 1.5;
    std::memcpy(precise.data(), &value, 8);
    // The parts take 4 + 4 + 8 + 8 = 24 bytes. The bool is one byte and three pads; the string is
    // a count of 2, two characters and two pads.
    const Bytes expected =
        Concat({{0x01, 0x00, 0x00, 0x00}, {0x04, 0x03, 0x02, 0x01}, precise, {0x02, 0, 0, 0, 'a', 'b', 0, 0}});
    EXPECT_EQ(WriteFields(instance, klass), expected);

    // 0x4000 is on the nodes that pad, the bool and the string's array, and 0x8000 on the nodes
    // above them. The bool's size stays 1, as padding is not part of it. The double has neither
    // bit.
    EXPECT_EQ(Shape(FieldTree(instance, klass)),
              "Base (MonoBehaviour) -1 0x8000\n"
              "  flag (UInt8) 1 0x4900\n"
              "  number (int) 4 0x800\n"
              "  precise (double) 8 0x800\n"
              "  text (string) -1 0x8800\n"
              "    Array (Array) -1 0x4801 []\n"
              "      size (int) 4 0x801\n"
              "      data (char) 1 0x801\n");

    // A null string is written as an empty one.
    SetObject(instance, "text", nullptr);
    const Bytes written = WriteFields(instance, klass);
    // The string is the last field, so the last four bytes are its count. With no characters there
    // is nothing to pad.
    EXPECT_EQ(Bytes(written.end() - 4, written.end()), Int(0));
}

TEST(ManagedFieldTransfer, AccessAndAttributesChooseTheFields)
{
    struct Case
    {
        const char* klass;
        // The names expected in the type tree, in walk order; anything else in the class must be
        // left out.
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        // SerializePrivateVariables opens the class's own private fields, not its base's.
        {"AccessRules", {"basePublic", "visible", "privateWithAttribute"}},
        // SerializeField opens one private field; protected and internal ones stay out.
        {"AccessPlain", {"marked"}},
    };
    for (const Case& c : cases)
    {
        ScriptingClassPtr klass = ScriptClass(c.klass);
        ScriptingObjectPtr instance = NewInstance(klass);
        EXPECT_EQ(ChildNames(FieldTree(instance, klass)), c.fields) << c.klass;
        // The fields that take part are four bytes each, so AccessRules gives 12 bytes and
        // AccessPlain 4. A field missing from the tree but still written would show up here.
        EXPECT_EQ(WriteFields(instance, klass).size(), 4 * c.fields.size()) << c.klass;
    }
}

TEST(ManagedFieldTransfer, UnsupportedEnumLogsInEveryPassAndHasNoBytes)
{
    ScriptingClassPtr klass = ScriptClass("UnsupportedEnums");
    ScriptingObjectPtr instance = NewInstance(klass);
    // The two good fields lie on either side of the unsupported ones. Different values show that
    // "after" follows "before" directly, with no gap for the enums.
    SetValue<int32_t>(instance, "before", 11);
    SetValue<int32_t>(instance, "after", 22);
    const std::string single = "Unsupported enum type 'ShortEnum' used for field 'single' in class 'UnsupportedEnums'";
    const std::string many = "Unsupported enum type 'ShortEnum' used for field 'many' in class 'UnsupportedEnums'";

    MapFunctor functor;
    // Each pass is wrapped in a function so that the same log checks can run on all four.
    const std::vector<std::pair<const char*, std::function<void()>>> passes = {
        {"type tree", [&] { EXPECT_EQ(ChildNames(FieldTree(instance, klass)), (std::vector<std::string>{"before", "after"})); }},
        {"write", [&] { EXPECT_EQ(WriteFields(instance, klass), Concat({Int(11), Int(22)})); }},
        {"read", [&] {
             // Eight bytes are enough for the read: the second int lands in "after" because the
             // enum fields consume nothing.
             const ReadResult read = ReadFields(instance, klass, Concat({Int(33), Int(44)}));
             EXPECT_EQ(read.consumed, 8u);
             EXPECT_EQ(GetValue<int32_t>(instance, "after"), 44);
         }},
        {"remap", [&] { RemapFields(instance, klass, functor, true); }},
    };
    for (const auto& pass : passes)
    {
        // A new capture for each pass keeps the counts apart; with a shared one the second pass
        // would see four messages.
        ConsoleCapture capture;
        pass.second();
        EXPECT_EQ(capture.CountContaining(single), 1u) << pass.first;
        EXPECT_EQ(capture.CountContaining(many), 1u) << pass.first;
        // One message for the single field and one for "many", and no other output.
        EXPECT_EQ(capture.size(), 2u) << pass.first;
    }
}

TEST(ManagedFieldTransfer, NestedObjectsStopAtDepthEight)
{
    ScriptingClassPtr klass = ScriptClass("ChainHolder");
    ScriptingObjectPtr instance = NewInstance(klass);
    const TypeTree tree = FieldTree(instance, klass);

    // chain (depth 1, ChainA), chain.next (depth 2, ChainB), ... down to depth 8 (ChainB).
    std::string path = "chain";
    // Seven steps of ".next" from "chain" lead to depth 8. The classes alternate from ChainA at
    // depth 1, so even depths are ChainB.
    for (int depth = 1; depth < 8; ++depth)
        path += ".next";
    const TypeTree* deepest = tree.FindByPath(path.c_str());
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(deepest->m_Type, "ChainB");
    // Its class-typed field ends its walk: "tail" is not reached.
    // Its array of nested objects is left out, the walk going on; its class-typed field then ends
    // the walk: "tail" is not reached.
    EXPECT_EQ(ChildNames(*deepest), (std::vector<std::string>{"b", "c"}));
    // Two levels up is depth 6, again a ChainB but not cut off, so it shows the full field list to
    // compare with the one at the limit.
    EXPECT_EQ(ChildNames(*deepest->m_Father->m_Father),
              (std::vector<std::string>{"b", "inners", "c", "next", "tail"}));
    // Reaching the limit ends only the walk of the deepest object; the holder's own walk goes on
    // to "last".
    EXPECT_EQ(ChildNames(tree), (std::vector<std::string>{"chain", "last"}));
    EXPECT_EQ(ChildNames(*tree.FindByPath("chain")), (std::vector<std::string>{"a", "next"}));

    // The type-tree pass filled every null nested field down there; all passes agree.
    const Bytes bytes = WriteFields(instance, klass);
    // ChainA occurs at depths 1, 3, 5 and 7 and ChainB at 2, 4, 6 and 8, giving four each of a, b
    // and c. The ChainB at depth 8 has no "inners" or "tail", so those occur three times, an empty
    // "inners" being just its count. That makes 19 ints, 76 bytes.
    EXPECT_EQ(bytes.size(), 4u * (4 /* a */ + 4 /* b */ + 4 /* c */ + 3 /* inners */ + 3 /* tail */ + 1 /* last */));
    // A new instance starts without the objects filled in above, so the read has to apply the same
    // depth limit by itself to consume the same bytes.
    const ReadResult read = ReadFields(NewInstance(klass), klass, bytes);
    EXPECT_EQ(read.consumed, bytes.size());
    Dump(tree, bytes);
}

TEST(ManagedFieldTransfer, EveryPassFillsNullObjectFieldsAndLeavesNullArrays)
{
    ScriptingClassPtr klass = ScriptClass("AllFields");
    MapFunctor functor;
    const std::vector<std::pair<const char*, std::function<void(ScriptingObjectPtr)>>> passes = {
        {"type tree", [&](ScriptingObjectPtr o) { FieldTree(o, klass); }},
        {"write", [&](ScriptingObjectPtr o) { WriteFields(o, klass); }},
        {"remap", [&](ScriptingObjectPtr o) { RemapFields(o, klass, functor, false); }},
    };
    for (const auto& pass : passes)
    {
        // A new instance for each pass, since an earlier pass would already have filled the null
        // fields.
        ScriptingObjectPtr instance = NewInstance(klass);
        pass.second(instance);
        // Lists count as object fields here and are created, unlike the plain arrays in the next
        // loop.
        for (const char* filled :
             {"inner", "offset", "style", "curve", "gradient", "floats", "points", "styles", "innerList"})
            EXPECT_NE(GetObject(instance, filled), nullptr) << pass.first << " " << filled;
        // Writing puts out an empty string for "text" and a null reference for "asset" but does
        // not change the instance: both fields are still null afterwards.
        for (const char* empty : {"ints", "bools", "inners", "asset", "text"})
            EXPECT_EQ(GetObject(instance, empty), nullptr) << pass.first << " " << empty;
    }

    // Null arrays are written as count 0 and read back as empty arrays.
    ScriptingObjectPtr blank = NewInstance(klass);
    ScriptingObjectPtr copy = NewInstance(klass);
    const Bytes bytes = WriteFields(blank, klass);
    EXPECT_EQ(ReadFields(copy, klass, bytes).consumed, bytes.size());
    for (const char* array : {"ints", "bools", "inners", "assets", "offsets"})
    {
        ASSERT_NE(GetObject(copy, array), nullptr) << array;
        EXPECT_EQ(GetScriptingArraySize(AsScriptingArray(GetObject(copy, array))), 0u) << array;
    }
    // A null string therefore does not survive a round trip; it comes back as an empty one.
    EXPECT_EQ(ToText(GetObject(copy, "text")), "");
}

TEST(ManagedFieldTransfer, ReferenceFieldsAreNamedByClassAndResolveOnlyToTheirClass)
{
    ScriptingClassPtr klass = ScriptClass("ReferenceFields");
    ScriptingObjectPtr instance = NewInstance(klass);
    const TypeTree tree = FieldTree(instance, klass);
    const std::string longName =
        "AVeryLongScriptClassNameThatGoesOnAndOnPastTheFixedBufferOfTheReferenceTypeNameAndKeepsGoingUntilItIsWell"
        "BeyondOneHundredAndTwentyCharacters";
    // Three references of two ints each give the root a fixed size of 24, where trees with arrays
    // or strings have -1. The long class name must appear whole in the type name.
    EXPECT_EQ(Shape(tree),
              "Base (MonoBehaviour) 24 0x0\n"
              "  script (PPtr<$BoolThenInt>) 8 0x800\n"
              "    m_FileID (int) 4 0x801\n"
              "    m_PathID (int) 4 0x801\n"
              "  asset (PPtr<$FixtureAsset>) 8 0x800\n"
              "    m_FileID (int) 4 0x801\n"
              "    m_PathID (int) 4 0x801\n"
              "  longName (PPtr<$" + longName + ">) 8 0x800\n"
              "    m_FileID (int) 4 0x801\n"
              "    m_PathID (int) 4 0x801\n");

    // An ID whose object is of another class than the field's reads as null; 0 as null too.
    Object* asset = NewTestObject();
    const int32_t id = asset->GetInstanceID();
    // Each reference is a pair of ints, here with the instance ID in the first and 0 in the
    // second. The same ID goes to "script" and "asset", so only the class of the field decides
    // which of them resolves.
    const ReadResult read = ReadFields(instance, klass, Concat({Int(id), Int(0), Int(id), Int(0), Int(0), Int(0)}));
    EXPECT_EQ(read.consumed, 24u);
    EXPECT_EQ(GetObject(instance, "script"), nullptr);
    EXPECT_EQ(GetObject(instance, "asset"), GetOrCreateScriptingWrapper(asset));
    // The ID that did not fit the class is gone from the instance: "script" is written as 0, 0 and
    // not as the ID that was read.
    EXPECT_EQ(WriteFields(instance, klass), Concat({Int(0), Int(0), Int(id), Int(0), Int(0), Int(0)}));
    DeleteObject(asset);
}

TEST(ManagedFieldTransfer, RemapPassesEveryReferenceThroughTheFunctor)
{
    ScriptingClassPtr klass = ScriptClass("AllFields");
    Object* first = NewTestObject();
    Object* second = NewTestObject();
    ScriptingObjectPtr instance = FilledAllFields(first);
    const int32_t firstID = first->GetInstanceID();
    const int32_t secondID = second->GetInstanceID();

    // Without write-back the functor sees every reference (asset, style's background, inner.asset,
    // the two assets elements, assetList, the inners' assets, the listed style) and nothing moves.
    MapFunctor functor;
    // Only the first object's ID is mapped to another one.
    functor.map = {{firstID, secondID}};
    RemapFields(instance, klass, functor, false);
    size_t firstSeen = 0;
    for (const auto& entry : functor.seen)
    {
        // Adds one for each entry with the first object's ID. The functor may also be handed other
        // IDs, so the total number of entries is not what counts.
        firstSeen += entry.first == firstID;
        // The second value holds the flags handed over with the reference.
        EXPECT_NE(entry.second & 0x800, 0u);
    }
    EXPECT_EQ(firstSeen, 7u);
    EXPECT_EQ(GetObject(instance, "asset"), GetOrCreateScriptingWrapper(first));

    // With write-back every reference moves to the mapped object, in arrays and lists too.
    RemapFields(instance, klass, functor, true);
    // Wrappers can be compared by pointer because asking again for the same object gives the same
    // wrapper.
    ScriptingObjectPtr secondWrapper = GetOrCreateScriptingWrapper(second);
    EXPECT_EQ(GetObject(instance, "asset"), secondWrapper);
    EXPECT_EQ(GetObject(GetObject(instance, "inner"), "asset"), secondWrapper);
    EXPECT_EQ(GetScriptingArrayElement(AsScriptingArray(GetObject(instance, "assets")), 0), secondWrapper);
    // The empty second element stays null; write-back does not turn a null reference into one to
    // the mapped object.
    EXPECT_EQ(GetScriptingArrayElement(AsScriptingArray(GetObject(instance, "assets")), 1), nullptr);
    EXPECT_EQ(GetScriptingArrayElement(AsScriptingArray(GetObject(GetObject(instance, "assetList"), "_items")), 0),
              secondWrapper);
    // The reference inside the native style record is rewritten too, as an ID and not as a
    // wrapper.
    EXPECT_EQ(GetGUIStyleField(GetObject(instance, "style"))->m_States[3].background, secondID);
    DeleteObject(first);
    DeleteObject(second);
}

TEST(ManagedFieldTransfer, ReadingAppliesStylesDerivedFromGUIStyle)
{
    ScriptingClassPtr klass = ScriptClass("FancyStyleHolder");
    ScriptingObjectPtr instance = NewInstance(klass);
    const TypeTree tree = FieldTree(instance, klass);
    ASSERT_NE(tree.FindByPath("fancy"), nullptr);
    // A class derived from GUIStyle is walked like a nested script object: only its own field has
    // a node, and none of the base style's data is written.
    EXPECT_EQ(ChildNames(*tree.FindByPath("fancy")), (std::vector<std::string>{"extra"}));
    const Bytes bytes = WriteFields(instance, klass);
    // Asserted because the read below passes a single int as the complete data and relies on this
    // layout.
    ASSERT_EQ(bytes, Int(0));

    ScriptingClassPtr style = EngineClass("GUIStyle");
    // The counter is static and outlives the instance, so the checks compare against its value
    // here instead of against zero.
    const int before = ReadStaticInt(style, "ApplyCount");
    ReadFields(instance, klass, Int(5));
    EXPECT_EQ(GetValue<int32_t>(GetObject(instance, "fancy"), "extra"), 5);
    // The read applies the style once, after which the stored 5 is in "extra".
    EXPECT_EQ(ReadStaticInt(style, "ApplyCount"), before + 1);
    MapFunctor functor;
    RemapFields(instance, klass, functor, false);
    // A remap without write-back changes no values and does not apply the style; the one with
    // write-back below does, which brings the total to two.
    EXPECT_EQ(ReadStaticInt(style, "ApplyCount"), before + 1);
    RemapFields(instance, klass, functor, true);
    EXPECT_EQ(ReadStaticInt(style, "ApplyCount"), before + 2);
}
