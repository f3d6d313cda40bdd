using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    public class SlicedSpriteTests
    {
        static SkNineSliceSprite Make(out SkSpriteCatalog catalog, bool legacy)
        {
            catalog = KitFixtures.QuadCatalog("panel", 16f);
            SkSpriteEntry quad = catalog.definitions[0];
            GameObject owner = new GameObject("panel");
            owner.AddComponent<MeshFilter>();
            owner.AddComponent<MeshRenderer>();
            if (!legacy)
                return SkNineSliceSprite.AddComponent(owner, catalog, 0);
            // Older data: a 32-unit box centred at (0, -16) (anchor 7) stretched by its scale.
            quad.fullBounds = new Vector3[] { new Vector3(0f, -16f, 0f), new Vector3(32f, 32f, 0f) };
            SkNineSliceSprite sprite = owner.AddComponent<SkNineSliceSprite>();
            sprite.needsUpgrade = true;
            sprite.scale = new Vector3(2f, 3f, 1f);
            sprite.SetCollectionAndSprite(catalog, 0);
            return sprite;
        }

        [Test]
        public void PanelSizeAnchorAndHollowRewriteTheMesh()
        {
            SkSpriteCatalog catalog;
            SkNineSliceSprite sprite = Make(out catalog, false);
            Check.Equal(new Vector3(25f, 25f, 0f), sprite.boxCentre, "a new 50 x 50 panel from its lower left");
            Check.Equal(new Vector3(25f, 25f, 0.5f), sprite.boxExtent, "its half size");
            Check.Near(6.4f, sprite.Positions[5].x, 1e-5f, "0.2 of the 32-unit quad as the left border");
            Check.Equal(54, sprite.GetMesh().triangles.Length, "nine cells");

            sprite.AnchorCode = 4;
            sprite.PanelSize = new Vector2(100f, 40f);
            Check.Equal(new Vector3(0f, 0f, 0f), sprite.boxCentre, "centred");
            Check.Equal(new Vector3(50f, 20f, 0.5f), sprite.boxExtent, "100 x 40");
            Check.Equal(new Vector3(-50f, -20f, 0f), sprite.GetMesh().vertices[0], "the mesh's lower-left corner");

            Vector3[] before = sprite.GetMesh().vertices;
            sprite.Hollow = true;
            Check.Equal(48, sprite.GetMesh().triangles.Length, "no centre cell");
            sprite.Hollow = false;
            Check.Equal(54, sprite.GetMesh().triangles.Length, "the centre back");
            Check.Equal(before[15], sprite.GetMesh().vertices[15], "the vertices untouched");

            sprite.SetMargins(0.25f, 0.2f, 0.2f, 0.2f);
            Check.Near(-50f + 8f, sprite.GetMesh().vertices[1].x, 1e-5f, "a new left border");
            KitFixtures.Destroy(sprite);
            KitFixtures.Destroy(catalog);
        }

        [Test]
        public void OlderDataMovesItsScaleIntoThePanelSize()
        {
            SkSpriteCatalog catalog;
            SkNineSliceSprite sprite = Make(out catalog, true);
            Check.Equal(7, sprite.AnchorCode, "upper centre from the box below the origin");
            Check.Equal(new Vector2(64f, 96f), sprite.PanelSize, "32 units scaled by (2, 3)");
            Check.Equal(new Vector3(1f, 1f, 1f), sprite.GetScale(), "the scale reset");
            Check.False(sprite.needsUpgrade, "converted once");
            KitFixtures.Destroy(sprite);
            KitFixtures.Destroy(catalog);
        }

        [Test]
        public void APatternSpriteTilesItsSizeAndFitsItsBox()
        {
            SkSpriteCatalog catalog = KitFixtures.QuadCatalog("tile", 8f);
            GameObject owner = new GameObject("pattern");
            BoxCollider box = owner.AddComponent<BoxCollider>();
            SkPatternSprite sprite = SkPatternSprite.AddComponent(owner, catalog, 0);
            Check.Equal(new Vector2(50f, 50f), sprite.PanelSize, "a new pattern's size");
            sprite.PanelSize = new Vector2(40f, 16f);
            Mesh mesh = sprite.GetMesh();
            Check.Equal(12, mesh.vertexCount, "3 columns of one row");
            Check.Equal(40f, mesh.vertices[11].x, "the last column cut at 40");
            Check.Equal(new Vector2(0.5f, 1f), mesh.uv[11], "and its uv alike");
            Check.Equal(16, sprite.GetMeshVertexCount(), "the count reported to the base");

            sprite.BoxColliderOn = true;
            Check.Equal(new Vector3(40f, 16f, 1f), box.size, "the box fitted to 40 x 16");
            sprite.ResizeToBounds(new Vector3(-10f, 0f, 0f), Vector3.zero);
            Check.Equal(new Vector2(50f, 16f), sprite.PanelSize, "grown by 10 to the left");
            Check.Near(-10f, owner.transform.position.x, 1e-5f, "moved so the right edge stays");
            KitFixtures.Destroy(sprite);
            KitFixtures.Destroy(catalog);
        }
    }
}
