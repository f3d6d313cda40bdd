// An image filter for tests: writes one minus the colour of _MainTex (its alpha kept).
Shader "Hidden/Test-Invert" {
    Properties {
        _MainTex ("Texture", 2D) = "white" {}
    }
    SubShader {
        Pass {
            ZTest Always
            Cull Off
            ZWrite Off
            Lighting Off
            Fog { Mode Off }
            SetTexture [_MainTex] { combine one - texture, texture }
        }
    }
}
