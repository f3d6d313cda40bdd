// A lamp's bulb: the flat colour _Color, unlit, with no deferred passes, so the deferred camera
// draws it through the forward loop after its lighting; it casts no shadow.
Shader "Showcase/LightingBulb" {
    Properties {
        _Color ("Color", Color) = (1,1,1,1)
    }
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass {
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
uniform lowp vec4 _Color;
void main() { gl_FragColor = _Color; }
#endif
"
                }
            }
        }
    }
}
