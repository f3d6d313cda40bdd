/*
 * Checks which shader texts the device accepts, and how program parameters are packed into a flat
 * byte buffer. The tests share a fixture that brings up a GLES device and then the built-in
 * parameter names. The text tests try the marker check alone, then the program factory, which
 * reports a refusal through its create info, the console or neither. The parameter tests add
 * parameters by name and read back sizes, order and bytes.
 */
#include <cstring>

#include "gfx/device/GpuProgram.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/ShaderErrors.h"
#include "gfx/tests/GfxTestSupport.h"

namespace
{
class GpuProgramTexts : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        // Names such as glstate_matrix_mvp must be known as built-ins before the parameter tests
        // add them, because the name decides whether a parameter joins the packed values.
        InitBuiltinParamNames();
    }
};

TEST_F(GpuProgramTexts, MarkerTableOnTheGLESDevice)
{
    struct Case
    {
        const char* text;
        bool supported;
    } cases[] = {
        {"!!ARBvp1.0 x", false}, {"3.0-!!ARBvp1.0", false}, {"!!ARBfp1.0", false}, {"3.0-!!ARBfp1.0", false},
        {"!!GLSL", false},       {"!!GLES3 x", false},      {"!!GLES x", true},    {"vs_2_0 x", false},
        {"ps_4_0_level_9", false}, {"agal_ps", false},      {"sce_fp_rsx", false}, {"something else", true},
        {"", true},
    };
    // !!GLES3 is refused although it begins with the letters of the accepted !!GLES marker.
    // Unmarked and empty texts pass this check; CreateGpuProgram is what turns them away.
    for (const Case& c : cases)
        EXPECT_EQ(c.supported, IsGpuProgramTextSupported(c.text)) << c.text;

    ConsoleCapture console;
    EXPECT_FALSE(IsGpuProgramTextSupported("!!ATIfs1.0 ..."));
    EXPECT_EQ(1, console.CountContaining("@TODO: found ATIfs1.0 shader; those are not supported anymore\n"));

    // Without the GLES device a GLES text is refused.
    SetGfxDevice(nullptr);
    EXPECT_FALSE(IsGpuProgramTextSupported("!!GLES x"));
    // The device is global state, so the fixture's own one goes back before anything else runs.
    SetGfxDevice(m_Device);
}

TEST_F(GpuProgramTexts, FactoryRecordsRefusalsInTheCreateInfo)
{
    struct Case
    {
        const char* text;
        const char* error;    // null: no error list
        const char* printed;  // null: nothing printed
    } cases[] = {
        {"!!error", nullptr, "Shader had programs with errors, disabling subshader\n"},
        {"", "Empty program string", nullptr},
        {"abcdefghijklmno", "Unrecognized program string: abcdefghij ...", nullptr},
        {"abc", "Unrecognized program string: abc ...", nullptr},
        {"!!GLES3 void main(){}", nullptr, nullptr},
        {"vs_2_0 xyz", nullptr, nullptr},
        {"!!ATIfs1.0", nullptr, "@TODO: found ATIfs1.0 shader; those are not supported anymore\n"},
    };
    for (const Case& c : cases)
    {
        ConsoleCapture console;
        GpuProgramCreateInfo info;
        EXPECT_EQ(nullptr, m_Device->CreateGpuProgram(c.text, info)) << c.text;
        // Unrecognized text is quoted up to ten characters, so the 15 letters of the third case
        // end at "abcdefghij", while "abc" is quoted whole and still gets the dots.
        if (c.error)
        {
            ASSERT_NE(nullptr, info.errors) << c.text;
            ASSERT_EQ(1u, info.errors->GetEntries().size());
            EXPECT_EQ(c.error, info.errors->GetEntries()[0].message);
            EXPECT_EQ(-1, info.errors->GetEntries()[0].line);
            EXPECT_FALSE(info.errors->GetEntries()[0].warning);
        }
        else
        {
            EXPECT_EQ(nullptr, info.errors) << c.text;
        }
        // One assertion covers both kinds of case: an expected message must appear exactly once,
        // and a null one means the capture holds nothing at all.
        EXPECT_EQ(c.printed ? 1 : 0, c.printed ? console.CountContaining(c.printed) : (int)console.size()) << c.text;
    }
}

TEST_F(GpuProgramTexts, ParametersPackInNameOrder)
{
    GpuProgramParameters params;
    PropertyNamesSet used;
    params.AddMatrixParam(0, "glstate_matrix_mvp", 4, 4, &used);
    // A built-in lands in its own table under its fixed slot and takes no room in the packed
    // values.
    EXPECT_EQ(0, params.GetValuesSize());
    EXPECT_TRUE(params.GetValueParams().empty());
    EXPECT_EQ(0, params.GetBuiltinParams().mat[kShaderInstanceMatMVP].gpuIndex);
    EXPECT_EQ(4, params.GetBuiltinParams().mat[kShaderInstanceMatMVP].rows);

    // Interned in this order, so _PackA < _PackM < _PackZ by ID.
    const FastPropertyName a("_PackA"), m("_PackM"), z("_PackZ");
    params.AddVectorParam(7, 0, 4, "_PackZ", &used);
    params.AddMatrixParam(5, "_PackM", 4, 4, &used);
    params.AddVectorParam(3, 0, 1, "_PackA", &used);
    params.AddVectorParam(3, 0, 1, "_PackA", &used);  // collected once
    // A vector takes 16 bytes whatever its dimension, and a 4x4 matrix takes 68: a 4-byte element
    // count and 64 bytes of floats. Three vectors and one matrix give 48 + 68 = 116. The repeated
    // _PackA is packed twice but counted once in the used set, hence 100 there.
    EXPECT_EQ(116, params.GetValuesSize());
    EXPECT_EQ(3u, used.names.size());
    EXPECT_EQ(100, used.valueSize);
    params.AddVectorParam(9, 0, 3, "quarn_Scale", &used);
    EXPECT_EQ(9, params.GetBuiltinParams().vec[kShaderInstanceVecScale].gpuIndex);
    EXPECT_EQ(3, params.GetBuiltinParams().vec[kShaderInstanceVecScale].dim);

    const GpuProgramParameters::ValueParameterArray& values = params.GetValueParams();
    ASSERT_EQ(4u, values.size());
    EXPECT_EQ(a, values[0].name);
    EXPECT_EQ(m, values[2].name);
    EXPECT_EQ(z, values[3].name);
    ASSERT_NE(nullptr, params.FindValueParam(m));
    EXPECT_EQ(5, params.FindValueParam(m)->index);
    EXPECT_EQ(nullptr, params.FindValueParam(FastPropertyName("_PackNone")));

    Glimmer::PropertySheet sheet;
    sheet.SetFloat(a, 2.5f);
    sheet.SetVector(z, Vector4f(1, 2, 3, 4));
    // The 0xCD fill exposes bytes that PrepareValues fails to write: the zero expected in f[1]
    // can't come from the fill.
    std::vector<UInt8> buffer((size_t)params.GetValuesSize(), 0xCD);
    UInt8* end = params.PrepareValues(&sheet, buffer.data());
    EXPECT_EQ(buffer.data() + buffer.size(), end);
    float f[4];
    std::memcpy(f, buffer.data(), 16);
    EXPECT_EQ(2.5f, f[0]);
    EXPECT_EQ(0.0f, f[1]);
    int count = 0;
    std::memcpy(&count, buffer.data() + 32, 4);  // the matrix after the two copies of _PackA
    EXPECT_EQ(16, count);
    std::memcpy(f, buffer.data() + 36, 16);
    EXPECT_EQ(1.0f, f[0]) << "an unset matrix reads the identity";
    // _PackZ follows the matrix: 32 + 68 = 100.
    std::memcpy(f, buffer.data() + 100, 16);
    EXPECT_EQ(4.0f, f[3]);

    params.AddTextureParam(0, -1, "_PackTex", kTexDim2D, nullptr);
    EXPECT_NE(nullptr, params.FindTextureParam(FastPropertyName("_PackTex"), kTexDim2D));
    EXPECT_EQ(nullptr, params.FindTextureParam(FastPropertyName("_PackTex"), kTexDimCUBE));
    // The texture parameter adds 80 bytes to the 116 already counted.
    EXPECT_EQ(196, params.GetValuesSize());
}

TEST_F(GpuProgramTexts, TwoVectorsAndAMatrixTakeOneHundredBytes)
{
    GpuProgramParameters params;
    params.AddVectorParam(0, 0, 4, "_HundredA", nullptr);
    params.AddVectorParam(1, 0, 2, "_HundredB", nullptr);
    params.AddMatrixParam(2, "_HundredM", 4, 4, nullptr);
    EXPECT_EQ(100, params.GetValuesSize());
    // The size is already right while the status is still changed; asking for the value list is
    // what makes the parameters ready.
    EXPECT_EQ(GpuProgramParameters::kStatusChanged, params.GetStatus());
    params.GetValueParams();
    EXPECT_EQ(GpuProgramParameters::kStatusReady, params.GetStatus());
}
}
