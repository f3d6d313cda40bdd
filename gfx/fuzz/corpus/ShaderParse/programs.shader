Shader "E" {
#LINE 40
#warning Upgrade
/* a /* b */ c */ SubShader { Pass { Program "vp" { SubProgram "gles " { Keywords { "A" "SHADOWS_NATIVE" } Bind "vertex" Vertex Vector 0 [_V] Matrix 1 [_M] 3 SetTexture 0 [_T] 2D 0 "!!GLES" } SubProgram "opengl " { "x" } } Program "vp" { } Program "xp" { } } UsePass "A/B" GrabPass { Name "g" "_G" } } }