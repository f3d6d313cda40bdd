// Test skybox: six passes, one flat colour per face.
Shader "Tests/SixFaces" {
    SubShader {
        Pass { Cull Off ZWrite Off Lighting Off Color (1,0,0,1) }
        Pass { Cull Off ZWrite Off Lighting Off Color (0,1,0,1) }
        Pass { Cull Off ZWrite Off Lighting Off Color (0,0,1,1) }
        Pass { Cull Off ZWrite Off Lighting Off Color (1,1,0,1) }
        Pass { Cull Off ZWrite Off Lighting Off Color (0,1,1,1) }
        Pass { Cull Off ZWrite Off Lighting Off Color (1,0,1,1) }
    }
}
