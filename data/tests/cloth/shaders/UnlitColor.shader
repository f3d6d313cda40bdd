// Test shader: the material colour, unlit, alpha-blended, both faces.
Shader "Tests/UnlitColor" {
    Properties {
        _Color ("Color", Color) = (1,1,1,1)
    }
    SubShader {
        Pass {
            Cull Off
            Lighting Off
            Blend SrcAlpha OneMinusSrcAlpha
            Color [_Color]
        }
    }
}
