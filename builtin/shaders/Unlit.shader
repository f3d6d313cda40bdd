// Unlit: the texture as it is, opaque, no lighting.
Shader "Quarn/Unlit" {
    Properties {
        _MainTex ("Base (RGB)", 2D) = "white" {}
    }
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass {
            Lighting Off
            SetTexture [_MainTex] { combine texture }
        }
    }
}
