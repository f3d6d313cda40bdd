// Test tree: the material colour, unlit, both faces; its billboard copy draws the imposter cell
// with Tests/TerrainTreeImposter.
Shader "Tests/TerrainTree" {
    Properties {
        _Color ("Color", Color) = (1,1,1,1)
        _Cutoff ("Alpha cutoff", Float) = 0.5
    }
    SubShader {
        Pass {
            Cull Off
            Lighting Off
            Color [_Color]
        }
    }
    Dependency "BillboardShader" = "Tests/TerrainTreeImposter"
}
