// Copies _MainTex into the bound target unchanged: the image-filter chain's plain copy and the
// shell's lower-resolution display.
Shader "Hidden/BlitCopy" {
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
            SetTexture [_MainTex] { combine texture }
        }
    }
}
