/*
 * Reads the `heightmap` node of a terrain entry into the terrain's height map. ApplyTerrainSource
 * checks keys, numbers and the match of size to levels before ReadHeights builds the sample array,
 * so the array's length comes from checked values. Everything is gathered in locals and the
 * terrain is written after the last check, so a refused source leaves it as it was. One
 * SourceValues object goes through all the helpers and keeps the line and message of the failure.
 */
#include "tools/databuild/TerrainSource.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "terrain/TerrainData.h"
#include "tools/databuild/SourceValues.h"

bool IsTerrainSourceKey(const std::string& key)
{
    return key == "heightmap";
}

namespace
{
// The value is range-checked as an int before it is narrowed, so 40000 is refused instead of
// wrapping to a negative height.
bool Sample(SourceValues& values, const YAML::Node& node, int16_t& out)
{
    int value = 0;
    if (!values.Integer(node, "heights", -32768, 32767, value))
        return false;
    out = (int16_t)value;
    return true;
}

bool ReadHeights(SourceValues& values, const YAML::Node& node, int size, const std::string& sourcePath,
                 std::vector<int16_t>& heights)
{
    const size_t count = (size_t)size * (size_t)size;
    heights.assign(count, 0);
    if (!node.IsDefined())
        return true;
    if (node.IsScalar())
    {
        // A number fills every sample; anything else names a file of samples.
        try
        {
            (void)node.as<int>();
        }
        catch (const YAML::Exception&)
        {
            // Reached when the scalar does not parse as an int, so 1.5 is also looked up as a file
            // name. A relative name starts from the source's folder; an absolute one replaces it.
            const std::filesystem::path file =
                std::filesystem::path(sourcePath).parent_path() / node.as<std::string>();
            std::ifstream in(file, std::ios::binary);
            if (!in)
                return values.Fail(node, "heights: cannot read " + file.string());
            std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (bytes.size() != count * 2)
                return values.Fail(node, "heights: " + file.string() + " holds " + std::to_string(bytes.size()) +
                                             " bytes, not " + std::to_string(count * 2));
            // The casts to uint8_t stop a negative char from spreading its sign over the high
            // byte: 34 12 (hex) gives 0x1234, FF FF gives -1.
            for (size_t i = 0; i < count; ++i)
                heights[i] = (int16_t)((uint8_t)bytes[2 * i] | ((uint8_t)bytes[2 * i + 1] << 8));
            return true;
        }
        int16_t sample = 0;
        if (!Sample(values, node, sample))
            return false;
        heights.assign(count, sample);
        return true;
    }
    if (!node.IsSequence())
        return values.Fail(node, "heights: a number, a list or a file name");
    // The two list forms cannot be confused: size is at least 17 here, so a flat list of size ×
    // size values never has size entries.
    if (node.size() == (size_t)size && node[0].IsSequence())
    {
        for (int x = 0; x < size; ++x)
        {
            const YAML::Node row = node[(size_t)x];
            if (!row.IsSequence() || row.size() != (size_t)size)
                return values.Fail(row, "heights: row " + std::to_string(x) + " needs " + std::to_string(size) + " values");
            for (int z = 0; z < size; ++z)
                if (!Sample(values, row[(size_t)z], heights[(size_t)z + (size_t)x * size]))
                    return false;
        }
        return true;
    }
    if (node.size() != count)
        return values.Fail(node, "heights: " + std::to_string(node.size()) + " values, not " + std::to_string(count));
    for (size_t i = 0; i < count; ++i)
        if (!Sample(values, node[i], heights[i]))
            return false;
    return true;
}
}  // namespace

bool ApplyTerrainSource(TerrainData& terrain, const YAML::Node& entry, const std::string& sourcePath, int& errorLine,
                        std::string& error)
{
    const YAML::Node source = entry["heightmap"];
    if (!source.IsDefined())
        return true;
    SourceValues values;
    int size = 0, levels = 0;
    float scale[3] = {1.0f, 1.0f, 1.0f};
    std::vector<int16_t> heights;
    bool read = values.OnlyKeys(source, {"size", "levels", "scale", "heights"}, "a height map") &&
                values.Integer(source["levels"], "levels", 0, 10, levels) &&
                values.Integer(source["size"], "size", 1, 16385, size) &&
                values.Numbers(source["scale"], "scale", 3, scale);
    // Levels 1 needs (16 << 1) + 1 = 33 samples a side; levels 10 needs 16385, the upper bound of
    // size.
    if (read && size != (16 << levels) + 1)
        read = values.Fail(source["size"], "size: " + std::to_string(size) + " samples a side; levels " +
                                               std::to_string(levels) + " need " + std::to_string((16 << levels) + 1));
    read = read && ReadHeights(values, source["heights"], size, sourcePath, heights);
    if (!read)
    {
        errorLine = values.GetLine();
        error = values.GetError();
        return false;
    }
    Heightmap& map = terrain.GetHeightmap();
    map.m_Width = map.m_Height = size;
    map.m_Levels = levels;
    map.m_Scale = Vector3f(scale[0], scale[1], scale[2]);
    map.m_Heights = std::move(heights);
    // Must come last, since the tables are computed from the fields set above.
    map.RecomputePatchTables();
    return true;
}
