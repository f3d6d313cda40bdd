// Test shader: lit per vertex. The base pass is the albedo times (ambient from the spherical
// harmonics + max(0, N.L) times the main light's colour); the additive pass adds the albedo
// times each further pixel light's colour and N.L; the fixed-function pass is the vertex-lit
// loop's. The deferred passes write the view-space normal and depth ("PrePassBase") and the
// albedo times (-log2 of the light buffer + ambient) ("PrePassFinal"). Both faces draw. Shadows: the caster pass writes depth pushed back by
// quarn_LightShadowBias (a point light's cube map gets the distance to the light times
// _LightPositionRange.w packed into RGBA); the receiver variants multiply the light of a shadowed
// pixel by _LightShadowData.x ("SHADOWS_SCREEN" and "SHADOWS_DEPTH": the depth map through
// _World2Shadow; "SHADOWS_CUBE": the packed distance towards the pixel).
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
                SubProgram "gles " {
                    Keywords { "SHADOWS_SCREEN" }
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
uniform highp mat4 _World2Shadow;
uniform mediump vec4 quarn_SHAr;
uniform mediump vec4 quarn_SHAg;
uniform mediump vec4 quarn_SHAb;
uniform lowp vec4 _Color;
varying lowp vec4 ambient;
varying lowp vec4 lit;
varying highp vec4 shadowCoord;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 n = normalize(mat3(_Object2World) * _glesNormal);
    vec4 n1 = vec4(n, 1.0);
    vec3 sh = vec3(dot(quarn_SHAr, n1), dot(quarn_SHAg, n1), dot(quarn_SHAb, n1));
    float diffuse = max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz)));
    ambient = vec4(_Color.rgb * sh, _Color.a);
    lit = vec4(_Color.rgb * diffuse * _LightColor0.rgb, 0.0);
    shadowCoord = _World2Shadow * (_Object2World * _glesVertex);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
varying lowp vec4 ambient;
varying lowp vec4 lit;
varying highp vec4 shadowCoord;
void main() {
    highp vec3 c = shadowCoord.xyz / shadowCoord.w;
    highp float stored = texture2D(_ShadowMapTexture, c.xy).r;
    lowp float shadow = stored < c.z ? _LightShadowData.x : 1.0;
    gl_FragColor = ambient + lit * shadow;
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SHADOWS_DEPTH" }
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
uniform highp mat4 _World2Shadow;
uniform mediump vec4 quarn_SHAr;
uniform mediump vec4 quarn_SHAg;
uniform mediump vec4 quarn_SHAb;
uniform lowp vec4 _Color;
varying lowp vec4 ambient;
varying lowp vec4 lit;
varying highp vec4 shadowCoord;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 n = normalize(mat3(_Object2World) * _glesNormal);
    vec4 n1 = vec4(n, 1.0);
    vec3 sh = vec3(dot(quarn_SHAr, n1), dot(quarn_SHAg, n1), dot(quarn_SHAb, n1));
    float diffuse = max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz)));
    ambient = vec4(_Color.rgb * sh, _Color.a);
    lit = vec4(_Color.rgb * diffuse * _LightColor0.rgb, 0.0);
    shadowCoord = _World2Shadow * (_Object2World * _glesVertex);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
varying lowp vec4 ambient;
varying lowp vec4 lit;
varying highp vec4 shadowCoord;
void main() {
    highp vec3 c = shadowCoord.xyz / shadowCoord.w;
    highp float stored = texture2D(_ShadowMapTexture, c.xy).r;
    lowp float shadow = stored < c.z ? _LightShadowData.x : 1.0;
    gl_FragColor = ambient + lit * shadow;
}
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
                SubProgram "gles " {
                    Keywords { "SHADOWS_DEPTH" }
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
uniform highp mat4 _World2Shadow;
uniform lowp vec4 _Color;
varying lowp vec4 colour;
varying highp vec4 shadowCoord;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 n = normalize(mat3(_Object2World) * _glesNormal);
    vec4 world = _Object2World * _glesVertex;
    vec3 toLight = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
    float diffuse = max(0.0, dot(n, normalize(toLight)));
    colour = vec4(_Color.rgb * diffuse * _LightColor0.rgb, 0.0);
    shadowCoord = _World2Shadow * world;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
varying lowp vec4 colour;
varying highp vec4 shadowCoord;
void main() {
    highp vec3 c = shadowCoord.xyz / shadowCoord.w;
    highp float stored = texture2D(_ShadowMapTexture, c.xy).r;
    gl_FragColor = colour * (stored < c.z ? _LightShadowData.x : 1.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SHADOWS_CUBE" }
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
varying highp vec3 world;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 n = normalize(mat3(_Object2World) * _glesNormal);
    world = (_Object2World * _glesVertex).xyz;
    vec3 toLight = _WorldSpaceLightPos0.xyz - world * _WorldSpaceLightPos0.w;
    float diffuse = max(0.0, dot(n, normalize(toLight)));
    colour = vec4(_Color.rgb * diffuse * _LightColor0.rgb, 0.0);
}
#endif
#ifdef FRAGMENT
uniform samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _LightShadowData;
varying lowp vec4 colour;
varying highp vec3 world;
void main() {
    highp vec3 d = world - _LightPositionRange.xyz;
    highp float distance = length(d) * _LightPositionRange.w;
    highp float stored = dot(textureCube(_ShadowMapTexture, d), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    gl_FragColor = colour * (stored < distance * 0.97 ? _LightShadowData.x : 1.0);
}
#endif
"
                }
            }
        }
        Pass {
            Tags { "LightMode" = "ShadowCaster" }
            Cull Off
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 quarn_LightShadowBias;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    gl_Position.z += quarn_LightShadowBias.x * gl_Position.w;
}
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(1.0); }
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SHADOWS_CUBE" }
                    Bind "vertex" Vertex
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying highp vec3 world;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    world = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _LightPositionRange;
varying highp vec3 world;
void main() {
    highp float v = min(length(world - _LightPositionRange.xyz) * _LightPositionRange.w, 0.999);
    highp vec4 e = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * v);
    gl_FragColor = e - e.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
#endif
"
                }
            }
        }
        Pass {
            Tags { "LightMode" = "PrePassBase" }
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
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
varying highp vec4 encoded;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 n = normalize(mat3(glstate_matrix_modelview0) * _glesNormal);
    float depth = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
    encoded = vec4(n.xy * 0.5 + 0.5, depth, 0.0);
}
#endif
#ifdef FRAGMENT
varying highp vec4 encoded;
void main() {
    highp float d = clamp(encoded.z, 0.0, 0.999);
    highp vec2 bytes = fract(vec2(1.0, 255.0) * d);
    bytes.x -= bytes.y / 255.0;
    gl_FragColor = vec4(encoded.xy, bytes);
}
#endif
"
                }
            }
        }
        Pass {
            Tags { "LightMode" = "PrePassFinal" }
            Cull Off
            ZWrite Off
            ZTest LEqual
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
uniform mediump vec4 quarn_SHAr;
uniform mediump vec4 quarn_SHAg;
uniform mediump vec4 quarn_SHAb;
varying highp vec4 clipPos;
varying mediump vec3 sh;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    clipPos = gl_Position;
    vec4 n1 = vec4(normalize(mat3(_Object2World) * _glesNormal), 1.0);
    sh = vec3(dot(quarn_SHAr, n1), dot(quarn_SHAg, n1), dot(quarn_SHAb, n1));
}
#endif
#ifdef FRAGMENT
uniform sampler2D _LightBuffer;
uniform lowp vec4 _Color;
varying highp vec4 clipPos;
varying mediump vec3 sh;
void main() {
    highp vec2 uv = clipPos.xy / clipPos.w * 0.5 + 0.5;
    mediump vec3 light = -log2(max(texture2D(_LightBuffer, uv).rgb, vec3(1.0 / 1024.0)));
    gl_FragColor = vec4(_Color.rgb * (light + sh), _Color.a);
}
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
