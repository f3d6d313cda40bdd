// A camera's depth texture: opaque objects ("RenderType" "Opaque") drawn into a depth render
// texture with their depth only.
Shader "Hidden/Camera-DepthTexture" {
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass {
            Fog { Mode Off }
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.0); }
#endif
"
                }
            }
        }
    }
}
