// The folder's own sprite shader, under the engine's file name: plain blue, so a frame shows
// whether it or the engine's is the one drawn.
Shader "DefaultResources/Sprite" {
    Properties {
        _MainTex ("Sprite Texture", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Transparent" "RenderType" = "Transparent" }
        Pass {
            Cull Off
            ZWrite Off
            Lighting Off
            SetTexture [_MainTex] { constantColor (0, 0, 1, 1) combine constant }
        }
    }
}
