// Test tree's imposter pass: the colour the imposter sets, unlit and opaque, both faces.
Shader "Tests/TerrainTreeImposter" {
    Properties {
        _Color ("Color", Color) = (1,1,1,1)
    }
    SubShader {
        Pass {
            Cull Off
            Lighting Off
            Color [_Color]
        }
    }
}
