// The lake: a flat sheet of translucent blue, lighter where it faces the main light at a grazing
// angle from the eye, blended over the sunken terrain below it.
Shader "Showcase/TerrainWater" {
    Properties {
        _Color ("Color", Color) = (0.15,0.35,0.55,0.7)
    }
    SubShader {
        Tags { "Queue" = "Transparent" "RenderType" = "Transparent" }
        Pass {
            Tags { "LightMode" = "ForwardBase" }
            Cull Off
            ZWrite Off
            Blend SrcAlpha OneMinusSrcAlpha
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceCameraPos;
varying highp vec3 toEye;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    toEye = _WorldSpaceCameraPos.xyz - (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
varying highp vec3 toEye;
void main() {
    highp vec3 e = normalize(toEye);
    highp vec3 h = normalize(e + normalize(_WorldSpaceLightPos0.xyz));
    mediump float glint = pow(max(0.0, h.y), 60.0);
    mediump float grazing = 1.0 - e.y;
    lowp vec3 c = _Color.rgb * (0.55 + 0.45 * _LightColor0.rgb) + vec3(0.12, 0.22, 0.32) * grazing * grazing + glint * _LightColor0.rgb;
    gl_FragColor = vec4(c, _Color.a + 0.25 * grazing);
}
#endif
"
                }
            }
        }
    }
}
