/*
 * Carries values between a material's saved properties and the sheet its shader reads. Defaults
 * flow in through AddNewShaderProperties, which only fills gaps, and flow out through
 * AssignDefinedPropertiesTo, which walks the target sheet, so a saved name the sheet lacks is kept
 * here but never enters it. Texture references stay instance IDs until that second step resolves
 * them.
 */
#include "gfx/material/QuarnPropertySheet.h"

#include "core/PPtr.h"
#include "gfx/material/ColorSpace.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/BindableTexture.h"
#include "gfx/shader/TexEnv.h"

Object* MaterialTextureRef::GetObject() const
{
    return m_InstanceID != 0 ? DereferenceInstanceID(m_InstanceID, kTextureClassID) : nullptr;
}

Glimmer::BindableTexture* MaterialTextureRef::GetBindable() const
{
    return dynamic_cast<Glimmer::BindableTexture*>(GetObject());
}

namespace
{
// True when the vector is the "_ST" or "_TexelSize" companion of one of the sheet's textures.
bool IsTextureCompanion(const Glimmer::PropertySheet& sheet, const Vector4f* vector)
{
    // Compares addresses, not names, so the vector passed must be the element inside the sheet's
    // own map; a copy would never match.
    for (const auto& texture : sheet.GetTexEnvs())
        if (texture.second.placement == vector || texture.second.texelSize == vector)
            return true;
    return false;
}
}

bool QuarnPropertySheet::AddNewShaderProperties(const Glimmer::PropertySheet& defaults)
{
    bool added = false;
    // The insert runs even once added is true, because |= does not short-circuit.
    for (const auto& f : defaults.GetFloats())
        added |= m_Floats.insert(f).second;
    for (const auto& v : defaults.GetVectors())
    {
        if (IsTextureCompanion(defaults, &v.second))
            continue;
        const Vector4f& c = v.second;
        added |= m_Colors.insert({v.first, ColorRGBAf(c.x, c.y, c.z, c.w)}).second;
    }
    for (const auto& t : defaults.GetTexEnvs())
    {
        if (m_TexEnvs.count(t.first) != 0)
            continue;
        QuarnTexEnv saved;
        if (t.second.texEnv != nullptr)
        {
            // Elements 0 and 5 hold the scale, 12 and 13 the offset: a matrix with 2, 3, 0.5 and 0
            // there saves scale (2, 3) and offset (0.5, 0). The texture reference stays empty.
            const Matrix4x4f& m = t.second.texEnv->GetMatrix();
            saved.m_Scale = Vector2f(m[0], m[5]);
            saved.m_Offset = Vector2f(m[12], m[13]);
        }
        m_TexEnvs.insert({t.first, saved});
        added = true;
    }
    return added;
}

void QuarnPropertySheet::AssignDefinedPropertiesTo(Glimmer::PropertySheet& sheet) const
{
    for (const auto& f : sheet.GetFloats())
    {
        auto saved = m_Floats.find(f.first);
        if (saved != m_Floats.end())
            sheet.SetFloat(f.first, saved->second);
    }
    const bool linear = IsActiveColorSpaceLinear();
    for (const auto& v : sheet.GetVectors())
    {
        auto saved = m_Colors.find(v.first);
        if (saved == m_Colors.end())
            continue;
        ColorRGBAf c = saved->second;
        if (linear && sheet.IsColorProperty(v.first))
            c = GammaToLinearSpace(c);
        sheet.SetVectorXYZW(v.first, c.r, c.g, c.b, c.a);
    }
    // Textures come after vectors because binding rewrites the companions, so the saved tiling
    // wins over a saved colour with a companion's name. An empty reference binds no texture but
    // still sets the tiling.
    for (const auto& t : sheet.GetTexEnvs())
    {
        auto saved = m_TexEnvs.find(t.first);
        if (saved == m_TexEnvs.end())
            continue;
        const QuarnTexEnv& e = saved->second;
        sheet.SetTextureWithPlacement(t.first, e.m_Texture.GetBindable(), e.m_Scale.x, e.m_Scale.y, e.m_Offset.x,
                                      e.m_Offset.y);
    }
}

void QuarnPropertySheet::AddNewPropertiesFrom(const QuarnPropertySheet& other)
{
    m_TexEnvs.insert(other.m_TexEnvs.begin(), other.m_TexEnvs.end());
    m_Floats.insert(other.m_Floats.begin(), other.m_Floats.end());
    m_Colors.insert(other.m_Colors.begin(), other.m_Colors.end());
}
