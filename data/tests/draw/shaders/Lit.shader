// Test shader: lit per vertex. The base pass is the albedo times (ambient from the spherical
// harmonics + max(0, N.L) times the main light's colour); the additive pass adds the albedo
// times each further pixel light's colour and N.L; the fixed-function pass is the vertex-lit
// loop's. Both faces draw.
Shader "Tests/Lit" {
    Properties {
        _Color ("Color", Color) = (1,1,1,1)
    }
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass {
            Tags { "LightMode" = "ForwardBase" }
            Cull Off
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "normal" Normal
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform mediump vec4 quarn_SHAr;
uniform mediump vec4 quarn_SHAg;
uniform mediump vec4 quarn_SHAb;
uniform lowp vec4 _Color;
varying lowp vec4 colour;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 n = normalize(mat3(_Object2World) * _glesNormal);
    vec4 n1 = vec4(n, 1.0);
    vec3 sh = vec3(dot(quarn_SHAr, n1), dot(quarn_SHAg, n1), dot(quarn_SHAb, n1));
    float diffuse = max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz)));
    colour = vec4(_Color.rgb * (sh + diffuse * _LightColor0.rgb), _Color.a);
}
#endif
#ifdef FRAGMENT
varying lowp vec4 colour;
void main() { gl_FragColor = colour; }
#endif
"
                }
            }
        }
        Pass {
            Tags { "LightMode" = "ForwardAdd" }
            Cull Off
            Blend One One
            ZWrite Off
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "normal" Normal
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform lowp vec4 _Color;
varying lowp vec4 colour;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 n = normalize(mat3(_Object2World) * _glesNormal);
    vec3 world = (_Object2World * _glesVertex).xyz;
    vec3 toLight = _WorldSpaceLightPos0.xyz - world * _WorldSpaceLightPos0.w;
    float diffuse = max(0.0, dot(n, normalize(toLight)));
    colour = vec4(_Color.rgb * diffuse * _LightColor0.rgb, 0.0);
}
#endif
#ifdef FRAGMENT
varying lowp vec4 colour;
void main() { gl_FragColor = colour; }
#endif
"
                }
            }
        }
        Pass {
            Tags { "LightMode" = "Vertex" }
            Cull Off
            Material {
                Diffuse [_Color]
                Ambient [_Color]
            }
            Lighting On
        }
    }
}
