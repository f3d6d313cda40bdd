using System;
using System.Collections;
using QuarnEngine;

// Downloads from the test server named by QUARN_TEST_URL: a container, then a page that is not
// there, waiting for each in a coroutine and logging when it is done; then quits the player.
public class WWWLogBehaviour : MonoBehaviour
{
    void Start()
    {
        StartCoroutine(Run());
    }

    IEnumerator Run()
    {
        string url = Environment.GetEnvironmentVariable("QUARN_TEST_URL");
        if (string.IsNullOrEmpty(url))
        {
            Debug.Log("WWWLog no QUARN_TEST_URL");
            Application.Quit();
            yield break;
        }
        WWW container = new WWW(url + "/web/container.unity3d");
        yield return container;
        Debug.Log("WWWLog container done");
        WWW missing = new WWW(url + "/missing");
        yield return missing;
        Debug.Log("WWWLog missing done");
        container.Dispose();
        missing.Dispose();
        Application.Quit();
    }
}
